/*
 * Builds and reads the text of simulate commands. CheckSimulateCommand finds the check text
 * between "simulate" and the first ":" that follows it, and compares it with i32CalculateCheckSum
 * of everything after that ":". ReadKeyParameters reads the twelve numbers from that parameter
 * text. strMakeSimulateKey writes the numbers with strKeyNumber, each after one blank, computes
 * the check value over that exact text, and frames it as "&simulate <check>:<parameters>#".
 */
#include "M317SimulateKey.h"

#include "M317CheckSum.h"

#include <sstream>

namespace {

// Reads one double and requires that nothing but white space follows it.
bool booReadWholeNumber(const std::string& text, double& value) {
    std::istringstream in(text);
    if (!(in >> value)) return false;
    in >> std::ws;
    // Succeeds only if skipping blanks reaches the end, so " 12 " passes but "12 x" fails.
    return in.eof();
}

} // namespace

M317KeyCheck CheckSimulateCommand(const std::string& command) {
    M317KeyCheck result;
    const size_t word = command.find("simulate");
    // When "simulate" is absent the check text starts at 0; 8 is the length of "simulate".
    const size_t start = word == std::string::npos ? 0 : word + 8;
    const size_t colon = command.find(':', start);
    double checkRead = 0;
    if (colon == std::string::npos) {
        result.uostrErrors += "FormatError ";
    } else {
        // The parameter text is kept even when the check field is malformed, so the check value
        // below is still tested.
        result.uostrParameterText = command.substr(colon + 1);
        if (!booReadWholeNumber(command.substr(start, colon - start), checkRead)) {
            result.uostrErrors += "FormatError ";
            // A failed whole-number test can still leave a read value behind (e.g. 12 from "12
            // x"), so it is reset to 0.
            checkRead = 0;
        }
    }
    // Runs after a FormatError too, comparing against 0, which is why both errors can appear and
    // always in that order.
    if (static_cast<double>(i32CalculateCheckSum(result.uostrParameterText)) != checkRead)
        result.uostrErrors += "BadCRC ";
    return result;
}

M317KeyParameters ReadKeyParameters(const std::string& parameterText) {
    M317KeyParameters result;
    std::istringstream in(parameterText);
    for (int i = 0; i < i32KeyParameterCount; ++i) {
        double value = 0;
        // Once a read fails the stream keeps its fail state, so every later parameter is also
        // unread and set to 0.
        result.uoabooRead[i] = static_cast<bool>(in >> value);
        result.uoaf64Value[i] = result.uoabooRead[i] ? value : 0;
    }
    std::string extra;
    result.uobooExtraWord = static_cast<bool>(in >> extra);
    return result;
}

std::string strKeyNumber(double value) {
    // 15 significant digits read best ("100000", "0.1"); 17 always read back exactly.
    for (int precision : {15, 17}) {
        std::ostringstream out;
        out.precision(precision);
        out << value;
        double back = 0;
        if (std::istringstream(out.str()) >> back && back == value) return out.str();
    }
    // Reached only when no text compares equal after reading, e.g. NaN, which never equals itself.
    std::ostringstream out;
    out.precision(17);
    out << value;
    return out.str();
}

std::string strMakeSimulateKey(const std::array<double, i32KeyParameterCount>& values) {
    std::string parameters;
    for (double value : values) {
        // Each number is preceded by one blank, so the checked parameter text begins with a blank.
        parameters += ' ';
        parameters += strKeyNumber(value);
    }
    return std::string("&simulate ") + std::to_string(i32CalculateCheckSum(parameters)) + ":" + parameters +
           "#";
}
