// Fuzz target: a bending-magnet field-map plane. Whatever parses must then give finite fields
// everywhere a magnet is asked, without a crash or an out-of-range read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "physics/components/BendingMagnet.h"

using namespace trakona;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto maps = std::make_unique<FieldMaps>();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!parseFieldMapPlane(text, (*maps)[0]).empty()) return 0;
    for (std::size_t k = 1; k < maps->size(); ++k)
        (*maps)[k] = (*maps)[0];
    setFieldMaps(std::move(maps));
    BendingMagnetData m;
    m.angle = 0.7;
    m.cosAngle = std::cos(m.angle);
    m.sinAngle = std::sin(m.angle);
    for (double x = -3; x <= 3; x += 0.37)
        for (double y : {-0.2, -0.13, -0.07, 0.0, 0.049, 0.1, 0.14, 0.15})
            for (double z = -3; z <= 3; z += 0.41) {
                Vec3 b;
                bendingMagnetField(m, {x, y, z}, b);
                if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.z)) std::abort();
            }
    setFieldMaps(nullptr);
    return 0;
}
