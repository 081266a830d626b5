/*
 * Implements the statistics and text output of parameter records. An observation record collects a
 * count, a sum and a sum of squares through voiAddObservation, and mean, standard deviation and
 * coefficient of variation are derived from these three on demand. The checked getters and all
 * print variants go through the unchecked f64Mean, f64StdDev and f64CoeffOfVariation. Printing
 * branches on booIsObservation: observation records show their statistics and other records only
 * Value. strCheckIntegrity gathers every problem it finds into one string.
 */
#include "SParameterData.h"

#include "SConsole.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

namespace {

// A NaN from a negative radicand keeps its sign bit on this platform and would print as "-nan";
// the result records and their checker expect the word "nan".
double f64PlainNaN(double x) {
    return std::isnan(x) ? std::numeric_limits<double>::quiet_NaN() : x;
}

} // namespace

void SParameterData::voiClearObservations() {
    if (booIsObservation()) {
        Value = 0.0;
        uof64ParameterValueMin = 0.0;
        uof64ParameterValueMax = 0.0;
    } else {
        Value = uof64ParameterValueDefault;
    }
    // Resetting the count to 0 makes the next voiAddObservation take its first-observation branch,
    // so min and max are seeded afresh from that value.
    uof64ParameterValuesCurrentNumberOfObservations = 0.0;
    uof64ParameterValuesSumOfAllObservations = 0.0;
    uof64ParameterValuesCurrentSumOfSquared = 0.0;
}

double SParameterData::f64Mean() const {
    const double n = uof64ParameterValuesCurrentNumberOfObservations;
    // With no observations the mean is 0 rather than a division by zero.
    return n > 0.0 ? uof64ParameterValuesSumOfAllObservations / n : 0.0;
}

double SParameterData::f64StdDev() const {
    const double n = uof64ParameterValuesCurrentNumberOfObservations;
    // Needs more than two observations, so 0, 1 or 2 give 0; a NaN count also fails the comparison
    // and gives 0.
    if (!(n > 2.0)) return 0.0;
    const double s = uof64ParameterValuesSumOfAllObservations;
    // Sample variance from the running sums, (ssq − s²/n)/(n − 1); for 1, 2, 3: s=6, ssq=14, n=3,
    // (14 − 12)/2 = 1, so the result is 1.
    return f64PlainNaN(std::sqrt((uof64ParameterValuesCurrentSumOfSquared - s * s / n) / (n - 1.0)));
}

double SParameterData::f64CoeffOfVariation() const {
    const double mean = f64Mean();
    // A zero mean would divide by zero, so it gives 0; for mean 2 and standard deviation 1 the
    // result is 0.5.
    if (!(uof64ParameterValuesCurrentNumberOfObservations > 2.0) || mean == 0.0) return 0.0;
    return f64PlainNaN(f64StdDev() / mean);
}

// Like the standard deviation, minimum and maximum getters below, a non-observation record gets an
// Error message and 0 instead of its bounds.
double SParameterData::f64GetGaussObservedMean() const {
    if (!booIsObservation()) {
        Error("SParameterData.f64GetGaussObservedMean() was called for a parametertype that is not "
              "enuGaussObservation");
        return 0.0;
    }
    return f64Mean();
}

double SParameterData::f64GetGaussObservedStdDev() const {
    if (!booIsObservation()) {
        Error("SParameterData.f64GaussObservedStdDev() was called for a parametertype that is not "
              "enuGaussObservation");
        return 0.0;
    }
    return f64StdDev();
}

// Unlike the other checked getters, a non-observation record gives 0 with no Error message.
double SParameterData::f64GetGaussObservedCoeffOfVariation() const {
    return booIsObservation() ? f64CoeffOfVariation() : 0.0;
}

double SParameterData::f64GetObservedMinimum() const {
    if (!booIsObservation()) {
        Error("SParameterData.f64GetObservedMinimum() was called for a parametertype that is not "
              "enuGaussObservation");
        return 0.0;
    }
    return uof64ParameterValueMin;
}

double SParameterData::f64GetObservedMaximum() const {
    if (!booIsObservation()) {
        Error("SParameterData.f64GetObservedMaximum() was called for a parametertype that is not "
              "enuGaussObservation");
        return 0.0;
    }
    return uof64ParameterValueMax;
}

namespace {

// Common head of strPrint and strPrintShort; observation statistics follow, the sums only when asked.
std::string strPrintLine(const SParameterData& p, bool withSums) {
    std::ostringstream os;
    // std::setw applies only to the next item while std::left persists, so the console ID is
    // padded to 5 and the blank to 2 characters; precision 5 governs the statistics that follow.
    os << std::left << std::setw(5) << p.uostrParameterIDConsole << std::setw(2) << " "
       << p.uoenuParameterIDCode << "\t" << p.uostrParameterIDOutput << std::setprecision(5);
    if (p.booIsObservation()) {
        os << " m " << std::setw(2) << p.f64Mean() << " sd " << std::setw(2) << p.f64StdDev() << " cv "
           << std::setw(2) << p.f64CoeffOfVariation() << " n " << std::setw(2)
           << p.uof64ParameterValuesCurrentNumberOfObservations << " min " << std::setw(2)
           << p.uof64ParameterValueMin << " max " << std::setw(2) << p.uof64ParameterValueMax << " curr "
           << std::setw(2) << p.Value;
        if (withSums) {
            os << " sum " << std::setw(2) << p.uof64ParameterValuesSumOfAllObservations << " ssq "
               << std::setw(2) << p.uof64ParameterValuesCurrentSumOfSquared;
        }
    } else {
        // Non-observation records switch to 15 significant digits so input values print without
        // rounding.
        os << "\t" << std::setprecision(15) << std::setw(7) << p.Value;
    }
    return os.str();
}

} // namespace

std::string SParameterData::strPrint() const {
    return strPrintLine(*this, true);
}

std::string SParameterData::strPrintShort() const {
    return strPrintLine(*this, false);
}

// Tab-separated label/value pairs at 15 significant digits, always including the sums.
std::string SParameterData::strPrintTableversion() const {
    std::ostringstream os;
    os << std::setprecision(15) << uostrParameterIDFileInput;
    if (booIsObservation()) {
        os << "\tm\t" << f64Mean() << "\tsd\t" << f64StdDev() << "\tcv\t" << f64CoeffOfVariation() << "\tn\t"
           << uof64ParameterValuesCurrentNumberOfObservations << "\tmin\t" << uof64ParameterValueMin
           << "\tmax\t" << uof64ParameterValueMax << "\tcurr\t" << Value << "\tsum\t"
           << uof64ParameterValuesSumOfAllObservations << "\tssq\t"
           << uof64ParameterValuesCurrentSumOfSquared;
    } else {
        os << "\t" << Value;
    }
    return os.str();
}

std::string SParameterData::strPrintTableversionValues() const {
    std::ostringstream os;
    os << std::setprecision(15);
    if (booIsObservation()) {
        // Same values and order as strPrintTableversion, without the file input ID and labels, so
        // the columns line up with the labelled form.
        os << f64Mean() << "\t" << f64StdDev() << "\t" << f64CoeffOfVariation() << "\t"
           << uof64ParameterValuesCurrentNumberOfObservations << "\t" << uof64ParameterValueMin << "\t"
           << uof64ParameterValueMax << "\t" << Value << "\t" << uof64ParameterValuesSumOfAllObservations
           << "\t" << uof64ParameterValuesCurrentSumOfSquared;
    } else {
        os << Value;
    }
    return os.str();
}

std::string SParameterData::strPrintDescription() const {
    std::ostringstream os;
    os << "\n"
       << uostrParameterIDFileInput << "\t Abbreviation: \t" << uostrParameterIDConsole << "\t Index: \t"
       << uoenuParameterIDCode << "\n\t" << uostrParameterHelpText << "\n\tDataType:     \t"
       << static_cast<std::int32_t>(uoenuParameterDatatype) << "\tAccessability:\t"
       << static_cast<std::int32_t>(uoenuParameterAccessability) << "\n\tValueMinimum: \t"
       << uof64ParameterValueMin << "\tValueDefault: \t" << uof64ParameterValueDefault << "\n"
       << "\tValueMaximum: \t" << uof64ParameterValueMax << "\n\t**** Normal ouput ****: " << strPrint();
    return os.str();
}

std::string SParameterData::strCheckIntegrity() const {
    std::ostringstream os;
    const char* name = uostrParameterIDFileInput;
    // Bound checks are skipped for observation records because their min and max hold observed
    // extremes, not limits.
    if (!booIsObservation()) {
        if (uof64ParameterValueMax < uof64ParameterValueMin)
            os << "\nMinimum larger than maximum in " << name << "\n ValueMinimum: \t"
               << uof64ParameterValueMin << "\n ValueMaximum: \t" << uof64ParameterValueMax;
        if (uof64ParameterValueDefault < uof64ParameterValueMin)
            os << "\nDefault smaller than minimum " << name << "\n DefaultValue: \t"
               << uof64ParameterValueDefault << "\n ValueMinimum: \t" << uof64ParameterValueMin;
        if (uof64ParameterValueDefault > uof64ParameterValueMax)
            os << "\nDefault larger than maximum " << name << "\n DefaultValue: \t"
               << uof64ParameterValueDefault << "\n ValueMaximum: \t" << uof64ParameterValueMax;
        // Value is checked against the bounds only for records that may be set as input.
        if (uoenuParameterAccessability == enuAccessInput) {
            if (Value < uof64ParameterValueMin)
                os << "\nValue smaller than minimum " << name << "\n Value       : \t" << Value
                   << "\n ValueMinimum: \t" << uof64ParameterValueMin;
            if (Value > uof64ParameterValueMax)
                os << "\nValue larger than maximum " << name << "\n Value       : \t" << Value
                   << "\n ValueMaximum: \t" << uof64ParameterValueMax;
        }
    }
    const std::string output = uostrParameterIDOutput;
    // The output-text checks apply to every record type, observation records included.
    if (output.find(':') == std::string::npos)
        os << "\nOutput comment lacks ':' for making it readable in " << name;
    // Any length other than exactly 55 characters is reported.
    if (output.size() != 55) os << "\nOutput comment is not 55 characters. " << name;
    const std::string problems = os.str();
    // "#" stands for no problems, since an empty result would carry no marker.
    return problems.empty() ? "#" : problems;
}
