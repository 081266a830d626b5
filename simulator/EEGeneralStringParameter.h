// Identity strings of results: the general string parameter table that the welcome banner
// builds once per process and the result reader looks up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EEGeneralStringParameter {
    int32_t uoi32CodeID;
    std::string uostrTabID;
    std::string uostrName;
    std::string uostrValue;
};

extern std::vector<EEGeneralStringParameter> eGeneralStringParameter;

// Appends the 19 rows of the table, boundary markers included, in their fixed order.
void voiAppendGeneralStringParameterTable(std::vector<EEGeneralStringParameter>& table);
