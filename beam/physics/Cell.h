// A cell of a lattice: an element (with a type name and ordered attributes) or a composite (with
// ordered children). Lattice interpretation creates the tree; it is only the parsed statement:
// what a simulation adds to a placed cell (frames, box, run-time data, ...) lives in the
// machine built from it (Machine.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trakona {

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

struct Cell {
    std::string name;
    CellKind kind = CellKind::Element;
    std::string type;                            // element: its type name
    std::vector<std::shared_ptr<Cell>> children; // composite: its children in beamline order
    std::vector<Attribute> attributes;           // element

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

// Approximate heap and record bytes of one cell (its own fields, not its children), by which
// lattices are bounded.
std::size_t cellBytes(const Cell& cell);

} // namespace trakona
