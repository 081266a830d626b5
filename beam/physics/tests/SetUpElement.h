// One element of a component type, set up on its own at the world origin (identity frame), for
// tests that call the type's operations directly.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "physics/CellTypes.h"
#include "physics/Simulation.h"
#include "physics/Tracking.h"

namespace trakona::test {

struct Attr {
    const char* name;
    double value;
};

// A parsed element with these numeric attributes.
inline std::shared_ptr<Cell> element(const std::string& name, const std::string& type,
                                     std::initializer_list<Attr> numbers = {}) {
    auto c = Cell::element(name, type);
    for (const Attr& a : numbers) c->setNumber(a.name, a.value);
    return c;
}

// The machine tree of a composite of these children.
inline std::shared_ptr<MachineCell> machineOf(std::vector<std::shared_ptr<Cell>> children,
                                              const std::string& name = "m") {
    auto parsed = Cell::composite(name);
    parsed->children = std::move(children);
    return mirrorTree(parsed);
}

// A parsed cell with these numeric attributes (and text ones, name then value) and its machine
// cell, bound to its row and set up.
inline std::unique_ptr<MachineCell> setUpElement(const std::string& name, const std::string& type,
                                                 std::initializer_list<Attr> numbers,
                                                 std::initializer_list<std::pair<const char*, const char*>> texts = {}) {
    installTracking();
    auto parsed = element(name, type, numbers);
    for (const auto& [k, v] : texts) parsed->setText(k, v);
    auto cell = std::make_unique<MachineCell>(parsed);
    cell->row = resolveCellType(type);
    cell->rtd.resize(cell->row->rtdSize);
    Simulation sim;
    cell->row->setup(*cell, sim);
    return cell;
}

} // namespace trakona::test
