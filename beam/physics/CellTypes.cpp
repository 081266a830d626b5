/*
 * Holds the fixed table of cell types and binds element type names to its rows. cylinderBox
 * supplies the generic bounding box for rows given that box operation.
 */
#include "physics/CellTypes.h"

#include <algorithm>
#include <cmath>

#include "common/Ascii.h"

namespace trakona {

std::array<CellType, kCellTypeCount>& cellTypeTable() {
    // A function-local static, so the table is built on first use and its rows keep fixed
    // addresses for the pointers that bound cells hold.
    static std::array<CellType, kCellTypeCount> table = {{
        {"rodsource", 48, nullptr, nullptr, nullptr, nullptr, cylinderBox, nullptr},
        {"marssource", 0},
        {"blockage", 140, nullptr, nullptr, nullptr, nullptr, cylinderBox, nullptr},
        {"solenoid", 120, nullptr, nullptr, nullptr, nullptr, cylinderBox, nullptr},
        {"bmagnet", 56, nullptr, nullptr, nullptr, nullptr, cylinderBox, nullptr},
        {"-aperture", 368, nullptr, nullptr, nullptr, nullptr, cylinderBox, nullptr},
        {"RF", 80, nullptr, nullptr, nullptr, nullptr, cylinderBox, nullptr},
        {"particle", 0},
        {"drift", 0},
    }};
    return table;
}

CellType* cellTypeRow(std::string_view name) {
    for (auto& row : cellTypeTable())
        if (name == row.name) return &row;
    return nullptr;
}

const CellType* resolveCellType(std::string_view typeName) {
    auto& table = cellTypeTable();
    // Both passes run from the last row back, so later rows win, and an exact match ignoring case
    // beats any substring. For example, "driftsolenoid" contains both "solenoid" and "drift" and
    // binds to drift.
    for (int i = kCellTypeCount - 1; i >= 0; --i)
        if (equalsIgnoringCase(typeName, table[static_cast<std::size_t>(i)].name))
            return &table[static_cast<std::size_t>(i)];
    for (int i = kCellTypeCount - 1; i >= 0; --i)
        if (containsIgnoringCase(typeName, table[static_cast<std::size_t>(i)].name))
            return &table[static_cast<std::size_t>(i)];
    return nullptr;
}

void cylinderBox(MachineCell& cell) {
    double length = cell.number("Length");
    // A Length of exactly 0, or a missing one, falls back to Zsize.
    if (length == 0) length = cell.number("Zsize");
    const double radius = std::max({std::fabs(cell.number("OuterRadius")), std::fabs(cell.number("Radius")),
                                    std::fabs(cell.number("Bore"))});
    for (int corner = 0; corner < 8; ++corner) {
        // The corner bits pick the signs: bit 0 for x, bit 1 for y, and bit 2 for z at 0 or the
        // length. The eight corners thus span the cylinder's enclosing prism in the component
        // frame before each is mapped to world coordinates.
        const Vec3 local{corner & 1 ? radius : -radius, corner & 2 ? radius : -radius,
                         corner & 4 ? length : 0};
        cell.box.include(cell.component.toWorld(local));
    }
}

} // namespace trakona
