/*
 * Parses a result record back into the global parameters list, the identity strings and the
 * click-stream lists, and grades it. strCheck runs its steps in order: form and check value, the
 * body's lines, the table line's identity words and records, trailing text, then corrections. V
 * collects errors that reject the record, K the corrections made and P near problems, and the
 * grade is built from them at the end. Globals are overwritten as parsing goes, so a rejected
 * record can leave them partly loaded.
 */
#include "M317ResultChecker.h"

#include "EEGeneralStringParameter.h"
#include "M317CheckSum.h"
#include "M317Glob.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

std::string mostrM317FitnessClickStream;
std::string mostrM317RatchetClickStream;
std::vector<M317FitnessClickStream> movecM317FitnessClickStream;
std::vector<M317RatchetClickStream> movecM317RatchetClickStream;

namespace {

// A longer line fails the read, which rejects the record as a string line read error.
constexpr std::size_t i64MaximumLineLength = 1024000;
constexpr int i32FirstIdentityEntry = 6; // "Group"
constexpr int i32LastIdentityEntry = 17; // "pmruns"
// Identity entries up to index 17 are written, so the table must hold at least this many rows.
constexpr int i32GeneralStringRows = 19;

// Reads one line of at most i64MaximumLineLength characters.
bool booReadLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    // The overlong line has already been consumed; the false result only stops the caller.
    return line.size() <= i64MaximumLineLength;
}

// A whole word as a number, read as a stream reads doubles (no "inf", "nan" or hexadecimal).
bool booParseNumber(const std::string& word, double& value) {
    std::istringstream in(word);
    double read = 0;
    // The whole word must be consumed: "1.5x" fails because characters are left after the number.
    if (!(in >> read) || in.peek() != std::char_traits<char>::eof()) return false;
    value = read;
    return true;
}

// Reads the next word of the table line as a number.
bool booReadNumber(std::istream& in, double& value) {
    std::string word;
    return static_cast<bool>(in >> word) && booParseNumber(word, value);
}

std::string strP15(double value) {
    std::ostringstream out;
    out.precision(15);
    out << value;
    return out.str();
}

// Standard deviation or coefficient of variation: a number or a printed NaN. A NaN adds its
// correction note to K.
bool booReadStatistic(std::istream& in, double& value, const char* correction, const std::string& symbol,
                      std::string& K) {
    std::string word;
    if (!(in >> word)) return false;
    if (word == "nan" || word == "-nan") {
        value = std::numeric_limits<double>::quiet_NaN();
        // The note is the correction label followed by the record's console symbol, so one note is
        // added per NaN field.
        K += correction + symbol;
        return true;
    }
    return booParseNumber(word, value);
}

void voiEnsureGeneralStringTable() {
    // A shorter table is rebuilt from scratch rather than topped up, so its previous values are
    // lost.
    if (eGeneralStringParameter.size() >= static_cast<std::size_t>(i32GeneralStringRows)) return;
    eGeneralStringParameter.clear();
    voiAppendGeneralStringParameterTable(eGeneralStringParameter);
}

// Reads one observation record's nine numbers; labels of failed reads go to F.
void voiReadObservation(std::istream& in, SParameterData& rec, std::string& F, std::string& K, double& sdRead,
                        double& cvRead) {
    const std::string symbol = rec.strGetConsoleID();
    double value = 0;
    // The mean read goes into the default field, where the CV comparison and the bounds check
    // later read it. The order is fixed as mean, stdev, cv, n, min, max, curr, sum, ssq. A failed
    // field only adds its label, and the following fields keep reading from the same stream.
    if (booReadNumber(in, value))
        rec.uof64ParameterValueDefault = value;
    else
        F += "mean ";
    if (!booReadStatistic(in, sdRead, " CorrSDnan=", symbol, K)) F += "stdev ";
    if (!booReadStatistic(in, cvRead, " CorrCVnan=", symbol, K)) F += "cv ";
    struct Field {
        double* target;
        const char* label;
    } fields[] = {{&rec.uof64ParameterValuesCurrentNumberOfObservations, "n "},
                  {&rec.uof64ParameterValueMin, "min "},
                  {&rec.uof64ParameterValueMax, "max "},
                  {&rec.Value, "curr "},
                  {&rec.uof64ParameterValuesSumOfAllObservations, "sum "},
                  {&rec.uof64ParameterValuesCurrentSumOfSquared, "ssq "}};
    for (const Field& field : fields) {
        if (booReadNumber(in, value))
            *field.target = value;
        else
            F += field.label;
    }
}

// Reads the value of a record that is not an observation record.
void voiReadSingleValue(std::istream& in, SParameterData& rec, std::string& F, std::string& K) {
    std::string word;
    double value = 0;
    if (!(in >> word)) {
        F += "curr ";
    } else if (word == "inf") {
        // An infinite value printed as "inf" is replaced by a large finite one, since
        // booParseNumber would reject the word.
        rec.Value = 1e301;
        K += " CorrINF=" + rec.strGetConsoleID();
    } else if (booParseNumber(word, value)) {
        rec.Value = value;
    } else {
        F += "curr ";
    }
    // A negative loop time is reset to zero and noted as a correction.
    if (rec.uoenuParameterIDCode == enuEvoTimeInLastEvolveAnalyzeLoop && rec.Value < 0) {
        rec.Value = 0;
        K += " Corr-timev";
    }
}

// The coefficient of variation read must agree with the one the loaded sums give.
void voiCompareCoefficientOfVariation(const SParameterData& rec, double sdRead, double cvRead,
                                      std::string& P) {
    const double n = rec.uof64ParameterValuesCurrentNumberOfObservations;
    const double meanRead = rec.uof64ParameterValueDefault;
    // Needs more than two observations and a nonzero read mean; a NaN count also returns here
    // because the test is negated.
    if (!(n > 2) || meanRead == 0) return;
    const double sum = rec.uof64ParameterValuesSumOfAllObservations;
    const double ssq = rec.uof64ParameterValuesCurrentSumOfSquared;
    const double meanComputed = sum / n;
    // Sample standard deviation from the sums, sqrt((ssq - sum*sum/n)/(n-1)): n=3, sum=6, ssq=14
    // gives sqrt((14-12)/2)=1, mean 2 and cv 0.5.
    const double sdComputed = std::sqrt((ssq - sum * sum / n) / (n - 1));
    const double cvComputed = sdComputed / meanComputed;
    // Reported only when the read and computed CV differ by more than 0.1% and both exceed 1e-5; a
    // NaN read CV fails every comparison and returns. For example, a read 0.1002 against a
    // computed 0.1 differs by 0.2% and is reported.
    if (!(std::fabs(cvRead / cvComputed - 1) > 0.001 && cvRead > 1e-5 && cvComputed > 1e-5)) return;
    // q is the smaller bound magnitude over the sum of squares; the tiers below add a note only
    // when q is under 1, 10 or 100 times e.
    const double q =
        std::fmin(std::fabs(rec.uof64ParameterValueMin), std::fabs(rec.uof64ParameterValueMax)) / ssq;
    // The epsilon of double, the gap between 1 and the next larger double.
    const double e = 2.220446049250313e-16;
    P += "InconsistentCV in " + rec.strGetConsoleID() + " (CVread: " + strP15(cvRead) +
         " CVcomputed: " + strP15(cvComputed) + " fraction(r/c): " + strP15(cvRead / cvComputed) +
         " meanr=" + strP15(meanRead) + " meanc=" + strP15(meanComputed) + " sdr=" + strP15(sdRead) +
         " sdc=" + strP15(sdComputed) + " min=" + strP15(rec.uof64ParameterValueMin) +
         " curr=" + strP15(rec.Value) + " max=" + strP15(rec.uof64ParameterValueMax) + " sum=" + strP15(sum) +
         " ssq=" + strP15(ssq);
    if (q < e)
        P += " epsilon=" + strP15(q) + " < 1x " + strP15(e);
    else if (q < 10 * e)
        P += " epsilon=" + strP15(q) + " < 10x " + strP15(e);
    else if (q < 100 * e)
        P += " epsilon=" + strP15(q) + " < 100x " + strP15(e);
    P += ")";
}

// Value and default field (the read mean of an observation record) within the record's bounds.
// The performance of the machine (minds) is no property of the result, and its list bound of 10
// MINDS is passed by today's machines: a sound record must not become "NearOK" for that.
void voiCheckBounds(const SParameterData& rec, std::string& P) {
    if (rec.uoenuParameterIDCode == enuPerformanceMINDSInCurrentSingleRun) return;
    const double min = rec.uof64ParameterValueMin;
    const double max = rec.uof64ParameterValueMax;
    const std::string where = ") in " + rec.strGetFileInputID() + "(" + rec.strGetConsoleID() + ") ";
    const struct {
        double value;
        const char* label;
    } checked[] = {{rec.Value, " OutOfBoundaryError (value="},
                   {rec.uof64ParameterValueDefault, " OutOfBoundaryError (mean="}};
    for (const auto& c : checked) {
        // A value past a bound is reported only if it differs from it by more than a relative
        // 1e-6: 0.9999995 under min 1 passes, 0.999 does not. A zero bound makes the ratio
        // infinite, so any value past it is reported.
        if (c.value < min && std::fabs(1 - std::fabs(c.value / min)) > 1e-6)
            P += c.label + strP15(c.value) + " smaller than min=" + strP15(min) + where;
        if (c.value > max && std::fabs(1 - std::fabs(c.value / max)) > 1e-6)
            P += c.label + strP15(c.value) + " larger than max=" + strP15(max) + where;
    }
}

// Reads numbers in groups of N until one read fails; an incomplete last group and everything after
// the first non-number are dropped. N is 2 for the fitness series and 5 for the ratchet series.
template <class Stream, int N> void voiParseClickStream(const std::string& text, std::vector<Stream>& list) {
    list.clear();
    std::istringstream in(text);
    double v[N];
    for (;;) {
        for (double& x : v)
            if (!(in >> x)) return;
        if constexpr (N == 2)
            list.push_back({v[0], v[1]});
        else
            list.push_back({v[0], v[1], v[2], v[3], v[4]});
    }
}

std::string strCheck(const std::string& record, bool checkCheckValue) {
    std::string V, K, P;
    // 1.-3. Form and check value.
    if (record.size() < 500) return "NoResultError";
    // The record text begins with "ProcessResultM317" and five spaces, so the check value written
    // by strResultRecordFromBody starts at index 22. These 15 characters take two padding spaces,
    // which the stream skips, and then the number.
    const std::string checkField = record.substr(20, 15);
    // The check value covers everything after the first colon, which is the one right after the
    // check value's padding.
    const std::size_t colon = record.find(':');
    const std::string content = colon == std::string::npos ? std::string() : record.substr(colon + 1);
    if (record.find("ProcessResultM317") == std::string::npos) V += "NoResultError";
    if (checkCheckValue) {
        std::istringstream in(checkField);
        int32_t checkValue = 0;
        if (!(in >> checkValue))
            V += "ChecksumFormatError ";
        else if (checkValue != i32CalculateCheckSum(content))
            V += "BadCRC ";
    }
    // Form errors stop here, before any global is written.
    if (!V.empty()) return V;

    // 4. Lines: empty line, table line, twelve identity lines, the two click series.
    voiEnsureGeneralStringTable();
    std::istringstream lines(content);
    std::string line, tableLine, fitness, ratchet;
    // The body begins with a newline, so the first line read is empty and is dropped.
    bool good = booReadLine(lines, line) && booReadLine(lines, tableLine);
    // The twelve identity lines fill entries 6 to 17: the nine preference strings, then total
    // days, giga-individuals and local run id, in the order strResultRecordBody writes them.
    for (int entry = i32FirstIdentityEntry; good && entry <= i32LastIdentityEntry; ++entry) {
        good = booReadLine(lines, line);
        if (good) eGeneralStringParameter[entry].uostrValue = line;
    }
    good = good && booReadLine(lines, fitness) && booReadLine(lines, ratchet);
    if (!good) return V + "StringLineReadError";
    mostrM317FitnessClickStream = fitness + "   ";
    mostrM317RatchetClickStream = ratchet + "   ";
    voiParseClickStream<M317FitnessClickStream, 2>(mostrM317FitnessClickStream, movecM317FitnessClickStream);
    voiParseClickStream<M317RatchetClickStream, 5>(mostrM317RatchetClickStream, movecM317RatchetClickStream);

    // 5. Identity words at the start of the table line.
    std::istringstream table(tableLine);
    // The first three words of the table line fill identity entries 1 to 3; entry 2 is the release
    // tested in step 10.
    for (int entry = 1; entry <= 3; ++entry) {
        std::string word;
        if (!(table >> word)) return V + "NumberReadError at the start ";
        eGeneralStringParameter[entry].uostrValue = word;
    }

    // 6. The 61 records, in the order of their table print.
    for (int position = i32FirstInputParameter; position <= i32LastOutputParameter; ++position) {
        SParameterData& rec = eParameter[position];
        std::string F;
        double sdRead = 0, cvRead = 0;
        // An observation record holds nine numbers, any other record holds one.
        if (rec.booIsObservation())
            voiReadObservation(table, rec, F, K, sdRead, cvRead);
        else
            voiReadSingleValue(table, rec, F, K);
        // The first record with an unreadable field ends the check; the records before it are
        // already loaded.
        if (!F.empty())
            return V + "NumberReadError occurred while trying to read " + F + " of " + rec.strGetConsoleID() +
                   ": " + rec.strPrintTableversion() + " ";
        if (rec.booIsObservation()) voiCompareCoefficientOfVariation(rec, sdRead, cvRead, P);
        voiCheckBounds(rec, P);
    }

    // 7. Nothing may follow the last record.
    std::string rest;
    // Skips blanks and takes whatever remains. Any leftover text rejects the record at the end,
    // after the corrections below have run.
    std::getline(table >> std::ws, rest);
    if (!rest.empty()) V += "NumberReadError: Additional information in the line:\"" + rest + "\"";

    // 8. Quotes are not kept in identity strings.
    bool quotesRemoved = false;
    // Entry 0 is included, though this check does not write it.
    for (int entry = 0; entry <= i32LastIdentityEntry; ++entry) {
        std::string& value = eGeneralStringParameter[entry].uostrValue;
        const std::size_t before = value.size();
        std::erase_if(value, [](char c) { return c == '"' || c == '\''; });
        quotesRemoved = quotesRemoved || value.size() != before;
    }
    if (quotesRemoved) K += " QuotesRemoved";

    // 9. The single error of an interrupted run is the user's interruption.
    SParameterData& err = eParameter[enuErrors];
    // An intermediate result with exactly one error has that error cleared and the correction
    // noted; a count above one is kept.
    if (eParameter[enuResultIsIntermediate].Value == 1 && err.Value == 1) {
        err.Value = 0;
        K += " CorrIntmErr";
    }
    if (err.Value >= 1) K += " RunErrors=" + strP15(err.Value);

    // 10. Releases whose Poisson generator was wrong for small rates.
    const std::string& release = eGeneralStringParameter[2].uostrValue;
    // Flags a release whose first character is a digit from 1 to 5 when the ratchet mutation rate
    // is at most 0.001. The note goes only into the grade text.
    if (eParameter[enuMutationRateRatchet].Value <= 0.001 && !release.empty() && release[0] >= '1' &&
        release[0] <= '5')
        K += " PoissonBugRelease" + release;

    // 11. A record with unread text is not accepted.
    if (!V.empty()) return V;
    // Any entry in P makes the grade NearOK; corrections in K alone keep it OK.
    return P.empty() ? "OK" + K : "NearOK" + K + P;
}

} // namespace

std::string strCmdReadAndCheckResultM317(const std::string& record, bool checkCheckValue) {
    try {
        // Any exception from parsing becomes a rejection, so the caller gets a grade string in
        // every case.
        return strCheck(record, checkCheckValue);
    } catch (...) {
        return "NoResultError (unreadable record)";
    }
}

bool booResultQualityIsOK(const std::string& quality) {
    // A prefix test: "NearOK..." and the error texts do not begin with "OK", so only an OK grade
    // accepts.
    return quality.rfind("OK", 0) == 0;
}

std::vector<M317RecordInFile> FindRecordsInText(const std::string& text) {
    std::vector<M317RecordInFile> records;
    bool recording = false;
    M317RecordInFile current{};
    std::size_t line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A new "&" discards any command still being collected.
        if (c == '&') {
            recording = true;
            current = {std::string(), i, line, false};
        } else if (recording && c == '#' && !current.uostrText.empty()) {
            current.uobooTerminated = true;
            records.push_back(std::move(current));
            recording = false;
        } else if (recording) {
            // At the limit the command is stored unterminated and collection stops. The character
            // that reached the limit is dropped, and the text up to the next "&" is ignored.
            if (current.uostrText.size() >= i64MaximumRecordLength) {
                records.push_back(std::move(current));
                recording = false;
            } else {
                current.uostrText += c;
            }
        }
        if (c == '\n') ++line;
    }
    // A command still open when the text ends is kept, marked unterminated.
    if (recording) records.push_back(std::move(current));
    return records;
}
