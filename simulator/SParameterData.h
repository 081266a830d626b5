// One record of the parameters list: an input, an output or an observation series of a simulation.
#pragma once

#include <cstdint>
#include <string>

// Data type of a record; only enuGaussObservation changes behaviour.
enum enuParameterDatatype : std::int32_t {
    enuFlagValue = 0,
    enuIntegerValue = 3,
    enuRealValue = 6,
    enuDateValue = 7,
    enuGaussObservation = 8,
};

// Who may set a record.
enum enuParameterAccessability : std::int32_t {
    enuAccessNone = 0,
    enuAccessInput = 2,
    enuAccessOutput = 3,
};

// Plain data (no virtual operations) so that the whole list is constant-initialised before main.
// For observation records the bounds hold the observed extremes and Value the last observation.
struct SParameterData {
    std::int32_t uoenuParameterIDCode;
    const char* uostrParameterIDConsole;
    const char* uostrParameterIDFileInput;
    const char* uostrParameterIDOutput;
    const char* uostrParameterHelpText;
    enuParameterDatatype uoenuParameterDatatype;
    enuParameterAccessability uoenuParameterAccessability;
    double uof64ParameterValueMin;
    double uof64ParameterValueMax;
    double uof64ParameterValueDefault;
    double Value;
    double uof64ParameterValuesSumOfAllObservations;
    double uof64ParameterValuesCurrentNumberOfObservations;
    double uof64ParameterValuesCurrentSumOfSquared;

    std::string strGetConsoleID() const { return uostrParameterIDConsole; }
    std::string strGetFileInputID() const { return uostrParameterIDFileInput; }
    std::string strGetOutputMessage() const { return uostrParameterIDOutput; }

    bool booIsObservation() const { return uoenuParameterDatatype == enuGaussObservation; }

    // Records one observation (count, sum, sum of squares, last value, extremes).
    void voiAddObservation(double x) {
        uof64ParameterValuesCurrentNumberOfObservations += 1.0;
        uof64ParameterValuesSumOfAllObservations += x;
        uof64ParameterValuesCurrentSumOfSquared += x * x;
        Value = x;
        if (uof64ParameterValuesCurrentNumberOfObservations == 1.0) {
            uof64ParameterValueMin = x;
            uof64ParameterValueMax = x;
        }
        if (x < uof64ParameterValueMin) uof64ParameterValueMin = x;
        if (x > uof64ParameterValueMax) uof64ParameterValueMax = x;
    }
    // Observation record: everything to 0; other records: statistics to 0, Value to the default.
    void voiClearObservations();

    // Statistics of an observation record; on other records they report an error and give 0.
    double f64GetGaussObservedMean() const;
    double f64GetGaussObservedStdDev() const;
    double f64GetObservedMinimum() const;
    double f64GetObservedMaximum() const;
    // Standard deviation divided by mean (prints only); 0 when undefined.
    double f64GetGaussObservedCoeffOfVariation() const;

    std::string strPrint() const;
    std::string strPrintShort() const;
    std::string strPrintTableversion() const;
    std::string strPrintTableversionValues() const;
    std::string strPrintDescription() const;

    // "#" when consistent, otherwise the concatenated problem texts.
    std::string strCheckIntegrity() const;

    // Statistics without the type check, for code that has already tested booIsObservation().
    double f64Mean() const;
    double f64StdDev() const;
    double f64CoeffOfVariation() const;
};
