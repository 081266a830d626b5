// A tagged Cish value: unset, number, lvalue (a variable named by its payload), pointer or text.
// The tag doubles as the type name of syntax-tree nodes, so any other short tag may occur.
#pragma once

#include <string>

namespace trakona {

class CishValue {
public:
    static constexpr size_t kTagLength = 15; // at most this many characters of a tag are kept

    CishValue() = default;
    static CishValue number(double x);
    static CishValue lvalue(std::string name);
    static CishValue text(std::string t);
    static CishValue tagged(std::string tag); // a value with a bare tag and no payload

    const std::string& tag() const { return tag_; }
    bool isSet() const { return !tag_.empty(); }
    bool isNumber() const { return tag_ == "Xn"; }
    bool isLvalue() const { return tag_ == "Xl"; }
    bool isText() const { return tag_ == "Text"; }

    double num() const { return number_; }
    // The text of a "Text" value or the variable name of an lvalue.
    const std::string& str() const { return text_; }

    // The printed form: "(tba)", "%lg" of a number, the variable name, "Pointer", "Text '...'".
    std::string printed() const;

private:
    std::string tag_;
    double number_ = 0;
    std::string text_;
};

} // namespace trakona
