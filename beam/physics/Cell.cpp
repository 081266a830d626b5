/*
 * Builds and edits parsed lattice cells. Factories make element or composite cells, and attribute
 * lookups scan linearly, ignoring case, and take the first match. Setters overwrite a match in
 * place or append a new attribute. Children are held by shared pointers; deepCopy rebuilds a whole
 * subtree, and cellBytes sizes one cell's own storage.
 */
#include "physics/Cell.h"

#include <algorithm>

#include "common/Ascii.h"

namespace trakona {

std::shared_ptr<Cell> Cell::element(std::string name, std::string type) {
    auto c = std::make_shared<Cell>();
    c->name = std::move(name);
    c->kind = CellKind::Element;
    c->type = std::move(type);
    return c;
}

std::shared_ptr<Cell> Cell::composite(std::string name) {
    auto c = std::make_shared<Cell>();
    c->name = std::move(name);
    c->kind = CellKind::Composite;
    return c;
}

const Attribute* Cell::attribute(std::string_view attr) const {
    for (const auto& a : attributes)
        if (equalsIgnoringCase(a.name, attr)) return &a;
    return nullptr;
}

Attribute* Cell::attribute(std::string_view attr) {
    for (auto& a : attributes)
        if (equalsIgnoringCase(a.name, attr)) return &a;
    return nullptr;
}

double Cell::number(std::string_view attr) const {
    const Attribute* a = attribute(attr);
    // A missing attribute and a text attribute both read as 0, so a stored 0 cannot be told from
    // an absent one without has().
    return a && a->kind == AttributeKind::Number ? a->number : 0;
}

std::string Cell::text(std::string_view attr) const {
    const Attribute* a = attribute(attr);
    return a && a->kind == AttributeKind::Text ? a->text : std::string();
}

void Cell::setNumber(std::string_view attr, double value) {
    Attribute* a = attribute(attr);
    if (!a) {
        a = &attributes.emplace_back();
        a->name = std::string(attr);
    }
    a->kind = AttributeKind::Number;
    a->number = value;
    // Clearing the text keeps an attribute holding only the value of its current kind; setText
    // likewise zeroes the number.
    a->text.clear();
}

void Cell::setText(std::string_view attr, std::string value) {
    Attribute* a = attribute(attr);
    if (!a) {
        a = &attributes.emplace_back();
        a->name = std::string(attr);
    }
    a->kind = AttributeKind::Text;
    a->number = 0;
    a->text = std::move(value);
}

void Cell::negate(std::string_view attr) {
    Attribute* a = attribute(attr);
    if (a && a->kind == AttributeKind::Number) a->number = -a->number;
}

void Cell::insertChild(int i, std::shared_ptr<Cell> child) {
    const int n = static_cast<int>(children.size());
    // Negative positions count from the end: with 3 children, −1 gives 3 (append) and −2 gives 2.
    // Clamping then sends 10 to 3 and −10 to 0.
    int at = i < 0 ? n + 1 + i : i;
    at = std::clamp(at, 0, n);
    children.insert(children.begin() + at, std::move(child));
}

Cell* Cell::findChild(std::string_view childName) const {
    for (const auto& c : children)
        if (c && equalsIgnoringCase(c->name, childName)) return c.get();
    return nullptr;
}

std::shared_ptr<Cell> deepCopy(const Cell& cell) {
    auto copy = std::make_shared<Cell>();
    copy->name = cell.name;
    copy->kind = cell.kind;
    copy->type = cell.type;
    copy->attributes = cell.attributes;
    copy->children.reserve(cell.children.size());
    for (const auto& c : cell.children)
        if (c) copy->children.push_back(deepCopy(*c));
    return copy;
}

std::size_t cellBytes(const Cell& cell) {
    // Capacities rather than sizes are counted, so reserved but unused storage counts too.
    std::size_t n = sizeof(Cell) + cell.name.capacity() + cell.type.capacity() +
                    cell.children.capacity() * sizeof(std::shared_ptr<Cell>) +
                    cell.attributes.capacity() * sizeof(Attribute);
    for (const auto& a : cell.attributes)
        n += a.name.capacity() + a.text.capacity();
    return n;
}

} // namespace trakona
