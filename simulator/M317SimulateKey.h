// Text of simulate commands ("keys"): "simulate", the check value, ":", then the twelve input
// parameters K Ri Ub Sb dmeb Ur Sr dmer Cend Tend rfcID rndseed separated by white space. The check
// value is i32CalculateCheckSum of everything after the first ":" (the parameter text).
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int i32KeyParameterCount = 12;

// Outcome of testing the check value of a simulate command.
struct M317KeyCheck {
    std::string uostrErrors;        // "", or "FormatError " and/or "BadCRC " in that order
    std::string uostrParameterText; // everything after the first ":" (empty when there is none)
};

// Tests the check value: the check text runs from just after "simulate" to the first ":" and must
// hold one number (white space around it allowed, nothing else); the number must equal the check
// value of the parameter text. A command without ":" has a malformed check field.
M317KeyCheck CheckSimulateCommand(const std::string& command);

// The twelve numbers of a parameter text, read in order as a stream reads doubles. Once one read
// fails, every later one fails too. `uobooExtraWord` tells whether anything but white space
// follows the twelfth number.
struct M317KeyParameters {
    std::array<double, i32KeyParameterCount> uoaf64Value{};
    std::array<bool, i32KeyParameterCount> uoabooRead{};
    bool uobooExtraWord = false;
};
M317KeyParameters ReadKeyParameters(const std::string& parameterText);

// Shortest text that reads back as exactly `value`.
std::string strKeyNumber(double value);

// A complete simulate command for the given parameters, framed by "&" and "#" as a run file
// holds it.
std::string strMakeSimulateKey(const std::array<double, i32KeyParameterCount>& values);
