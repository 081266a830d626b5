// A plain three-component vector of doubles for positions, proper velocities and momenta.
#pragma once

#include <cmath>

namespace trakona {

// An aggregate whose components all default to zero, so Vec3{} is the zero vector and a brace list
// fills x, y, z in that order.
struct Vec3 {
    double x = 0, y = 0, z = 0;

    constexpr Vec3& operator+=(const Vec3& b) {
        x += b.x, y += b.y, z += b.z;
        return *this;
    }
    constexpr Vec3& operator-=(const Vec3& b) {
        x -= b.x, y -= b.y, z -= b.z;
        return *this;
    }
    constexpr Vec3& operator*=(double s) {
        x *= s, y *= s, z *= s;
        return *this;
    }
    // Compares all three doubles exactly, so a NaN component never compares equal and +0 equals
    // −0.
    friend constexpr bool operator==(const Vec3&, const Vec3&) = default;
};

constexpr Vec3 operator+(Vec3 a, const Vec3& b) {
    return a += b;
}
constexpr Vec3 operator-(Vec3 a, const Vec3& b) {
    return a -= b;
}
constexpr Vec3 operator-(const Vec3& a) {
    return {-a.x, -a.y, -a.z};
}
constexpr Vec3 operator*(Vec3 a, double s) {
    return a *= s;
}
constexpr Vec3 operator*(double s, Vec3 a) {
    return a *= s;
}
// With s = 0 each component follows IEEE division, giving ±infinity, or NaN for a zero component.
constexpr Vec3 operator/(const Vec3& a, double s) {
    return {a.x / s, a.y / s, a.z / s};
}
constexpr double dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Right-handed: cross({1,0,0}, {0,1,0}) = {0,0,1}.
constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr double norm2(const Vec3& a) {
    return dot(a, a);
}
// Only norm calls std::sqrt, which is why it is inline rather than constexpr; comparisons of
// lengths can use norm2 and skip the root.
inline double norm(const Vec3& a) {
    return std::sqrt(norm2(a));
}

} // namespace trakona
