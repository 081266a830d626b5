/*
 * Builds tagged Cish values through one factory per kind and prints them by tag. number, lvalue
 * and text set a fixed tag with their payload, tagged sets only the tag, and printed turns any tag
 * it does not know into "?Unknown?".
 */
#include "CishValue.h"

#include "common/Numbers.h"

namespace trakona {

CishValue CishValue::number(double x) {
    CishValue v;
    v.tag_ = "Xn";
    v.number_ = x;
    return v;
}

CishValue CishValue::lvalue(std::string name) {
    CishValue v;
    v.tag_ = "Xl";
    v.text_ = std::move(name);
    return v;
}

CishValue CishValue::text(std::string t) {
    CishValue v;
    v.tag_ = "Text";
    v.text_ = std::move(t);
    return v;
}

CishValue CishValue::tagged(std::string tag) {
    CishValue v;
    v.tag_ = std::move(tag);
    // A longer tag keeps only its first 15 characters.
    if (v.tag_.size() > kTagLength) v.tag_.resize(kTagLength);
    return v;
}

std::string CishValue::printed() const {
    if (tag_.empty()) return "(tba)";
    if (tag_ == "Xn") return formatLg(number_);
    if (tag_ == "Xl") return text_.empty() ? "?Unspecified LValue?" : text_;
    if (tag_ == "XP") return "Pointer";
    if (tag_ == "Text") return "Text '" + text_ + "'";
    return "?Unknown?";
}

} // namespace trakona
