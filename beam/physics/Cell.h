// A cell of a lattice: an element (with a type name and ordered attributes) or a composite (with
// ordered children). Lattice interpretation creates the tree; building a simulation adds the
// geometry, the cell-type row, the run-time data and the proximity grid.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "physics/Vec3.h"

namespace trakona {

struct CellType;
struct ProximityGrid;
struct ScatterData; // material scattering tables, owned by the tracker

enum class CellKind : std::uint8_t {
    Inactive = 0, // an element listed as "Nonmachine": removed from the machine when it is built
    Element = 1,
    Composite = 2,
};

enum class AttributeKind : std::uint8_t { Number = 1, Text = 2 };

struct Attribute {
    std::string name; // compared ignoring case
    AttributeKind kind = AttributeKind::Number;
    double number = 0;
    std::string text;
};

// Origin and rotation R (row by row): world = origin + R·local, local = Rᵀ·(world − origin). The
// columns of R are the local axes in world coordinates; local z is the beam direction.
struct Frame {
    Vec3 origin;
    std::array<std::array<double, 3>, 3> r{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

    Vec3 column(int i) const { return {r[0][i], r[1][i], r[2][i]}; }
    void setColumn(int i, const Vec3& v) { r[0][i] = v.x, r[1][i] = v.y, r[2][i] = v.z; }
    Vec3 toWorld(const Vec3& local) const; // origin + R·local
    Vec3 rotate(const Vec3& local) const;  // R·local
    Vec3 toLocal(const Vec3& world) const; // Rᵀ·(world − origin)
};

// Axis-aligned box, minimum then maximum; the empty box has minimum 1e20 and maximum −1e20.
struct Box {
    Vec3 min{1e20, 1e20, 1e20};
    Vec3 max{-1e20, -1e20, -1e20};

    bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    bool contains(const Vec3& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    void include(const Vec3& p);
    void include(const Box& b);
    void enlarge(double by);
};

inline constexpr int kRtdSize = 400; // bytes of run-time data a cell type may use

struct Cell {
    std::string name;
    CellKind kind = CellKind::Element;
    std::string type;                            // element: its type name
    std::vector<std::shared_ptr<Cell>> children; // composite: its children in beamline order
    std::vector<Attribute> attributes;           // element

    // Added when the simulation is built.
    const CellType* row = nullptr;              // resolved cell type (its operations), or none
    std::shared_ptr<ProximityGrid> grid;        // composite
    std::shared_ptr<const ScatterData> scatter; // element: material named by "ScatterData"
    double arc = 0;                             // beamline distance at the entry (m)
    Frame entry;
    Frame component;
    Box box;
    alignas(8) std::array<std::uint8_t, kRtdSize> rtd{};
    std::array<double, 4> loss{}; // weight, kinetic energy × weight (eV), weight of + and − charge

    static std::shared_ptr<Cell> element(std::string name, std::string type = {});
    static std::shared_ptr<Cell> composite(std::string name);

    bool isElement() const { return kind != CellKind::Composite; }
    bool isComposite() const { return kind == CellKind::Composite; }

    const Attribute* attribute(std::string_view attr) const;
    Attribute* attribute(std::string_view attr);
    bool has(std::string_view attr) const { return attribute(attr) != nullptr; }
    // The number of an attribute; 0 for a missing or text attribute.
    double number(std::string_view attr) const;
    // The text of a text attribute; empty otherwise.
    std::string text(std::string_view attr) const;
    // Replace the value of the attribute of that name, or append one.
    void setNumber(std::string_view attr, double value);
    void setText(std::string_view attr, std::string value);
    // Multiplies a numeric attribute by −1; no effect on a missing or text attribute.
    void negate(std::string_view attr);

    // Inserts at position i; a negative i counts from the end (−1 appends).
    void insertChild(int i, std::shared_ptr<Cell> child);
    // The first direct child with that name (ignoring case), or null.
    Cell* findChild(std::string_view childName) const;
};

// A copy of a cell tree in which every composite gets new copies of its children.
std::shared_ptr<Cell> deepCopy(const Cell& cell);

// Visits every element of a tree in beamline order.
template <class F> void forEachElement(Cell& cell, F&& f) {
    if (cell.isElement()) {
        f(cell);
        return;
    }
    for (auto& c : cell.children)
        if (c) forEachElement(*c, f);
}

} // namespace trakona
