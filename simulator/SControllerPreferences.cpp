// The preferences file "M317_Preferences.txt": writing, reading with the corrupt rotation, the
// first-start dialogue, and the time label used in announcements.
#include <climits>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <tuple>

#include "EGlobal.h"
#include "EWorld.h"
#include "SConsole.h"
#include "SController.h"
#include "SFileSystem.h"

namespace {
// The project website as a std::string, so that the explanation lines and prompts below can join
// it to literals with +.
const std::string strWebsite = pcstrProjectWebsite;

// Explanation lines of the text section (lines 2 to 18, even numbers) and of the number section
// (lines 20 to 54, even numbers); line 20 depends on the memory preference and is built apart.
std::string strLine1() {
    return "READ THIS LINE FIRST: You may change preferences by editing this file. But if you enter nonsense "
           "or "
           "destroy its structure, this file is renamed as corrupt preferences. So: *Don't* change the "
           "pattern "
           "(1 textline then 1 numberline except for this line). *Don't* change the sequence of parameters. "
           "The "
           "computing work counters for this machine are for your information only. They are only valid if "
           "dont change them and preserve this file in the directory of the simulator. You may change your "
           "identity at any time or become anonymous again. The identity you enter determines what account "
           "your "
           "contributions are added to on the website.   ";
}

// Explanation line for text field index 0 to 8, in the order of uoTextFields; index 8 (system
// details) takes the default branch. The reader skips these lines without comparing them, so only
// their count and the absence of line feeds matter.
std::string strTextExplanation(int index) {
    switch (index) {
    case 0:
        return "Public family or group name (Enter name with up to 55 characters or \"anonymous\". Will be "
               "published in highscores at " +
               strWebsite +
               ". If this name is not unique your results will be automatically added to the existing group "
               "with this name. ) : ";
    case 1:
        return "Public personal or member name (Enter name with up to 55 characters or \"anonymous\". Will "
               "be "
               "published in highscores at " +
               strWebsite + ") : ";
    case 2:
        return "Not-published GroupNameCheckPIN (Enter \"anonymous\" or a code with up to 20 numbers or "
               "letters, "
               "that is not similar to any passwords you use on important occasions. This code is neither "
               "published with the highscores, nor especially encrypted while stored in the preferences file "
               "on "
               "your harddisk or transmitted by email. Please store it also in some other place in case you "
               "delete the preferences file.This string must not contain spaces or tabs and is used for "
               "identification when calculating the highscores: If you submit your first result, the "
               "NameCheckPIN in there is remembered. If you then submit other results after that, their "
               "NameCheckPIN is compared to the first one to make shure that you submitted these results "
               "with "
               "the URL they promote.) Now enter the code (up to 20 characters without space or tabs) : ";
    case 3:
        return "Not-published PersonalNameCheckPIN (see explanation above for GroupNameCheckPIN). This ID "
               "keeps "
               "other members of your group from adding to your highscores, as all results submitted under "
               "your "
               "group and personal name without this ID will be anonymized. Now enter the code (up to 20 "
               "characters without space or tabs) : ";
    case 4:
        return "Public PromotedURL (Your email or homepage that shall be used as a link to allow people "
               "surfing "
               "the highscores, to be published at " +
               strWebsite +
               " to visit your website or email you. If your URL is not correct, people will not find you. "
               "The "
               "email account used to send your results to Cladeworks will not be published whatsoever.) Use "
               "\"anonymous\" or meaningful URL with up to 90 characters : ";
    case 5:
        return "Nation (enter name or \"anonymous\", may be published in highscores at " + strWebsite +
               ") : ";
    case 6:
        return "ANSI CPU information (automatic, manual changes will be overwritten) : ";
    case 7:
        return "ANSI OS information (automatic, manual changes will be overwritten) : ";
    default:
        return "Systemdetails known (unknown or details like CPU type+speed, Cache size+speed, RAM "
               "size+speed, "
               "up to 70 characters) : ";
    }
}

// Explanation lines for the number fields, indexed like uoNumberFields: 18 entries for 18 fields.
// Entry 0 stays null because the writer builds that line from the RAM maximum. A new number field
// needs its entry at the same position here, or every later explanation shifts.
const char* const pcstrNumberExplanations[] = {
    nullptr, // line 20, built from the memory preference
    "Total computing time (days) recorded in this preferences file : ",
    "Total number of workunits (in GigaIndividuals) recorded in this preferences file : ",
    "Worldhistory runs recorded in this preferences file : ",
    "InterruptFast: Call after so many individuals : ",
    "InterruptSlow: Check for break-file after so many individuals : ",
    "ScreenActivity: Write a short message if the Ratchet clicks or this number of Generations are over. "
    "This "
    "may lead to out of memory errors, if RAM is short for long simulations, as every message is recorded in "
    "memory! So use this feature with caution: ",
    "StandardOutputToFile (default = 0): 1 = Batch-run output will be written to log-file (uses diskspace) 0 "
    "= "
    "Batch-run output will NOT be written to log-file (saves diskspace). (You may get problems with a "
    "completely filled harddisk, if you request too much output) :   ",
    "StandardOutputToScreen (default = 1): 1 = Batch-run output will be written to screen (uses RAM) 0 = "
    "Batch-run output will NOT be written to screen (saves RAM, allows for simulation of larger "
    "populations). "
    "(Simulator may terminate, if you request too much output) :   ",
    "Maximum log-file size before simulation stops can be from 100KB to 2GB (default = 10 000 000 bytes). "
    "One "
    "standardsimulation with all reporting off needs ca. 10KB in log-file  (+ ca. 100KB in separate "
    "results-file). Think about the number of simulations you want to compute with one run-file. Then "
    "estimate "
    "the number of bytes needed in the log file and add space for extra reports.Check whether the harddisk "
    "with "
    "the simulators folder has enough free space.Here is the current maximal number of bytes a log-file is "
    "allowed to have: ",
    "Write-intervall for intermediate results to disk in minutes (60 = default; this saves intermediate "
    "results so that they can be added to the resultsfile after a systemcrash. The intermediate result file "
    "is "
    "deleted automatically after adding its content to the result file after starting the simulator the next "
    "time) :",
    "GetTimeSeriesRequestsFromFile (Shall the simulator evaluate the file \"TimeseriesRequests.txt\" during "
    "every evolve-loop? yes = 1, no = 0) :",
    "WriteProgressFileIntervallSec (Write one \"eProgress.txt\" file after how many seconds) :",
    "WriteLastParametersListFileIntervallMin (write a new ParametersList print out to file after how many "
    "minutes):",
    "AcceptKeyRAMminimumMB (Reject keys that need less MB than) :",
    "AcceptKeyRAMmaximumMB (Reject keys that need more MB than specified here; Do not use virtual memory, as "
    "this will block your computer; Leave enough for your other work; as a rule of thumb, your upper limit "
    "should be less than half of your physical RAM) :",
    "AcceptKeyComputingTimeMinimumHours (Reject keys that need less hours computing time than) :",
    "AcceptKeyComputingTimeMaximumDays (Reject keys that need more days computing time than) :",
};

// The preference fields in file order, so that writing, reading and restoring share one list.
auto uoTextFields(SController& c) {
    // std::tie yields a tuple of references, so assigning a tuple to the result writes straight
    // into the members, as the restore after a corrupt read does. Reordering changes the file
    // layout and breaks the pairing with uoTextRules and strTextExplanation.
    return std::tie(c.uostrPrefFamilyName, c.uostrPrefPersonalName, c.uostrPrefGroupNameCheckPIN,
                    c.uostrPrefPersonalNameCheckPIN, c.uostrPrefEMailWeb, c.uostrPrefNation,
                    c.uostrPrefCPUInfo, c.uostrPrefOSInfo, c.uostrPrefSysRAM_CachStructure);
}
// These are references to members of mixed types (doubles, 32-bit integers, bools). Each element's
// type picks the matching voiExtract overload when reading and the bool branch when writing.
auto uoNumberFields(SController& c) {
    return std::tie(
        c.uof64PrefEEPerformance, c.uof64PrefTotalEEComputingTimeDays, c.uof64PrefGigaIndividualsComputed,
        c.uof64PrefLocalRunID, c.uoi32PrefFastInterruptIntervall, c.uoi32PrefSlowInterruptIntervall,
        c.uoi32PrefClicksAndGenerationsToScreen, c.uobooPrefStandardOutputToFile,
        c.uobooPrefBatchOutputToScreen, c.uoi32PrefMaximumLogFileSize,
        c.uof64PrefRecordIntermediateResultsIntervallMin, c.uobooPrefGetTimeSeriesRequestsFromFile,
        c.uof64PrefWriteProgressFileIntervallSec, c.uof64PrefWriteLastParametersListFileIntervallMin,
        c.uof64PrefAcceptKeyRAMminimumMB, c.uof64PrefAcceptKeyRAMmaximumMB,
        c.uof64PrefAcceptKeyComputingTimeMinimumHours, c.uof64PrefAcceptKeyComputingTimeMaximumDays);
}

// How a value line of the text section becomes a field: the number of characters kept and
// whether blanks and tabs among them are dropped (check codes). CPU and OS are not taken.
struct STextRule {
    // Characters past this count are still consumed from the line, but they are dropped.
    size_t uoMaxLength;
    bool uobooDropBlanks;
    // False for the CPU and OS lines: they are read to keep the structure, but their fields keep
    // their current values.
    bool uobooTaken;
};
// One rule per text field, in the order of uoTextFields. Indexes 2 and 3 are the two check codes,
// the only ones that drop blanks.
const STextRule uoTextRules[] = {{55, false, true}, {55, false, true}, {20, true, true},
                                 {20, true, true},  {90, false, true}, {55, false, true},
                                 {0, false, false}, {0, false, false}, {70, false, true}};

// Reads a value line up to its line feed, keeping at most the rule's characters; false at the
// end of the file.
bool booReadTextValue(std::istream& in, const STextRule& rule, std::string& value) {
    // The value is rebuilt from empty, so a failed read leaves no partial text in it; the caller
    // decides whether the field is assigned.
    value.clear();
    size_t position = 0;
    for (;;) {
        const int c = in.get();
        // A value line that reaches the end of the file before its line feed counts as a failure,
        // so a file cut inside the text section is flagged corrupt.
        if (c == std::char_traits<char>::eof()) return false;
        if (c == '\n') return true;
        // The counter advances before the blank test, so dropped blanks still use up the limit.
        // For example, with 20 allowed, a 25-character line keeps only the non-blank characters
        // among its first 20.
        if (position++ >= rule.uoMaxLength) continue;
        if (rule.uobooDropBlanks && (c == ' ' || c == '\t')) continue;
        value += static_cast<char>(c);
    }
}

// An explanation line of the number section: false when it is longer than 990 characters with
// its line feed, has no line feed within 1000 characters, or the stream ends first.
bool booSkipNumberExplanation(std::istream& in) {
    // The count includes the line feed, so an explanation passes with at most 989 visible
    // characters; the longest entry in the table is far shorter.
    int count = 0;
    for (;;) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof()) return false;
        ++count;
        if (c == '\n') return count <= 990;
        // Stops scanning a line that runs on without a line feed, so a damaged file is rejected
        // without reading it to the end.
        if (count >= 1000) return false;
    }
}

// The stream's number extraction into a temporary, so that a failed read leaves the field.
template <class T> void voiExtract(std::istream& in, T& field) {
    // The value is read into a value-initialized temporary. On failure the field keeps what it
    // had, and the stream's failbit stays set. The next booSkipNumberExplanation then gets
    // end-of-file from get and reports the file as corrupt.
    T value{};
    if (in >> value) field = value;
}
// Bools are stored as the digits 1 and 0. Any other integer, such as 2, sets failbit exactly as
// unreadable text would, and the field is left unchanged.
void voiExtract(std::istream& in, bool& field) {
    int value = 0;
    if (!(in >> value)) return;
    if (value != 0 && value != 1) {
        in.setstate(std::ios::failbit);
        return;
    }
    field = value == 1;
}

// Calls f(index, field) for each element of a tuple of references.
template <class Tuple, class F> void voiForEachField(Tuple&& fields, F&& f) {
    // The fold over the comma operator evaluates left to right, so index runs 0, 1, 2 in tuple
    // order and matches the explanation tables and uoTextRules.
    std::apply(
        [&](auto&... field) {
            int index = 0;
            (f(index++, field), ...);
        },
        fields);
}
} // namespace

void SController::voiWritePreferencesToStream(std::ostream& out) {
    // With 15 significant digits, doubles such as the work counters keep their value closely
    // across a write and a later read.
    out.precision(15);
    // Each value ends in exactly one line feed, which the reader depends on: text values are read
    // up to it, and exactly one character is consumed after each number.
    auto line = [&out](const auto& value) { out << value << "\n" << std::flush; };
    line(strLine1());
    voiForEachField(uoTextFields(*this), [&](int index, const std::string& field) {
        line(strTextExplanation(index));
        line(field);
    });
    voiForEachField(uoNumberFields(*this), [&](int index, const auto& field) {
        if (index == 0) {
            std::ostringstream text;
            text.precision(15);
            // The label counts 90 bytes per individual. For example, a maximum of 10 MB gives
            // floor(10 * 1048576 / 90) = 116508 individuals.
            text << "EEPerformance of this system (MegaIndividualsPerSecond in a "
                 << std::floor(uof64PrefAcceptKeyRAMmaximumMB * 1024 * 1024 / 90)
                 << " individuals (= " << uof64PrefAcceptKeyRAMmaximumMB << " MB) population): ";
            line(text.str());
            // A performance of 0 or less, of 1e9 or more, or NaN (which fails both comparisons) is
            // written as 0, so the file always holds a plain number here.
            if (uof64PrefEEPerformance > 0 && uof64PrefEEPerformance < 1000000000)
                line(uof64PrefEEPerformance);
            else
                line("0");
            // Returning here keeps index 0 from reaching the null table entry below.
            return;
        }
        line(pcstrNumberExplanations[index]);
        // Bools are written explicitly as 1 or 0, the only values the reader's bool overload
        // accepts.
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, bool>)
            line(field ? "1" : "0");
        else
            line(field);
    });
    // Comes after the 18th number. The reader stops at that value and never reads this line.
    line("Last change : " + eConsole.strGetTimeStamp());
}

bool SController::booSavePreferences() {
    try {
        // The whole text is built in memory first, so a failure while formatting leaves the
        // existing file untouched.
        std::ostringstream text;
        voiWritePreferencesToStream(text);
        // Replaced whole, so that a kill while saving cannot leave an empty or cut file, which the
        // next start would set aside as corrupt (losing identity and work counters) before asking
        // the first-start questions. A file that could not be written is reported, not passed off
        // as saved.
        if (!booReplaceFileAtomically(strPreferencesFileName(), text.str()))
            throw std::ios_base::failure("preferences file not written");
        return true;
    } catch (...) {
        // Only this one line is printed; callers such as the first-start dialogue learn of the
        // failure from the false result.
        eConsole.Out(std::string("Preferences could not be saved to file! ") + "\n");
        return false;
    }
}

// Fields are assigned as they are read, so a break partway leaves earlier fields changed;
// booReadPreferences restores them. corrupt marks a structural break. The result is additionally
// false when the stream ends in a failed state.
bool SController::booReadPreferencesFromStream(std::istream& in, bool& corrupt) {
    corrupt = false;
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    std::string value;
    voiForEachField(uoTextFields(*this), [&](int index, std::string& field) {
        if (corrupt) return;
        // Skips the explanation line. If this reaches the end of the file, eofbit makes in.good()
        // false, and the text section counts as corrupt.
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        if (!in.good() || !booReadTextValue(in, uoTextRules[index], value)) {
            corrupt = true;
            return;
        }
        if (uoTextRules[index].uobooTaken) field = value;
    });
    if (corrupt) return false;
    // Once corrupt is set, every remaining call returns at once, because the fold cannot stop
    // early.
    voiForEachField(uoNumberFields(*this), [&](int, auto& field) {
        if (corrupt) return;
        if (!booSkipNumberExplanation(in)) {
            corrupt = true;
            return;
        }
        voiExtract(in, field);
        // Consumes the line feed after the number, so the next get starts on the explanation line.
        // Any other character after the number, such as a trailing blank, shifts the pairing of
        // lines, and a later check then flags the file.
        in.get();
    });
    // !in.fail() catches a failed extraction of the last number, which no later explanation check
    // would notice. That case returns false while corrupt stays false.
    return !corrupt && !in.fail();
}

// Returns true only when the file opens and reads completely. A missing file returns false with
// nothing changed. A corrupt file is rotated aside, all fields are restored, and false is
// returned.
bool SController::booReadPreferences() {
    try {
        // Binary mode applies no newline translation, so the reader sees the bytes as they are
        // stored.
        std::ifstream in(strPreferencesFileName(), std::ios::binary);
        if (!in.is_open()) return false;
        // Value copies of every field, taken before the read because the reader overwrites fields
        // as it goes.
        const auto textCopy =
            std::make_tuple(uostrPrefFamilyName, uostrPrefPersonalName, uostrPrefGroupNameCheckPIN,
                            uostrPrefPersonalNameCheckPIN, uostrPrefEMailWeb, uostrPrefNation,
                            uostrPrefCPUInfo, uostrPrefOSInfo, uostrPrefSysRAM_CachStructure);
        const auto numberCopy =
            std::apply([](auto&... f) { return std::make_tuple(f...); }, uoNumberFields(*this));
        bool corrupt = false;
        const bool complete = booReadPreferencesFromStream(in, corrupt);
        // A read that is structurally sound but incomplete (a failed last number) returns false
        // without renaming the file.
        if (!corrupt) return complete;
        // Closed before the rotation, so the file is no longer held open while it is renamed.
        in.close();
        // The current file takes the first corrupt name and older copies move down one name; the
        // message below says the oldest is deleted.
        voiRotateIntoThreeGenerations(strPreferencesFileName(), "Corrupt_Preferences.txt",
                                      "Corrupt_Preferences1.txt", "Corrupt_Preferences2.txt");
        const std::string message =
            "The preferences file was corrupt! If you had a valid preference file before upgrading to this "
            "release, you may want to  transfer some of the data manually (i.e. copy and paste the "
            "corresponding "
            "lines from  the old to the new preferences file; Corrupt_Preferences2.txt was deleted, if it "
            "existed).";
        eConsole.voiOutputToGlobalLog(message);
        eConsole.voiOutputToScreen(message);
        // Assigning through the reference tuples puts back every field's value from before the
        // read, including the ones the reader had already overwritten.
        uoTextFields(*this) = textCopy;
        uoNumberFields(*this) = numberCopy;
        return false;
    } catch (...) {
        eConsole.Error("Unspecified error in SController::booReadPreferences()! ");
        return false;
    }
}

namespace {
// An interrupt interval from the individuals computed in a period, at least 1; beyond the 32-bit
// range it is held at the largest count.
int32_t i32IntervalFromIndividuals(double individuals, const char* tooSlowMessage) {
    // Example: a performance of 2.5 million individuals per second gives 25000 for the fast
    // interval (one hundredth of a second) and 5000000 for the slow one (two seconds).
    individuals = std::floor(individuals);
    // The test is written as a negated >= so that NaN also takes this branch, along with values
    // below 1 such as 0 from a missing world.
    if (!(individuals >= 1)) {
        Error(tooSlowMessage);
        return 1;
    }
    // Values above INT32_MAX are clamped before the cast, which could not represent them.
    return individuals > INT32_MAX ? INT32_MAX : static_cast<int32_t>(individuals);
}
} // namespace

// First-start dialogue. It shows a banner, asks for the acceptance limits for keys, optionally
// takes the identity, measures performance, derives the two interrupt intervals from it and saves.
// It returns false only when saving fails.
bool SController::booGetPreferencesFromUser() {
    std::ostringstream banner;
    banner
        << "+------------------------------------------------------------------------------\n"
        << "| Wellcome to Phylarium \n"
        << "| simulator " << strSimulatorID() << " release " << strReleaseID() << " (" << strBuildDate()
        << ") " << strTargetID() << "\n"
        << "| simulating Mullers Ratchet in a single asexual Population \n"
        << "+------------------------------------------------------------------------------\n\n  Thank you "
           "for "
           "participating in Phylarium!\n  This simulator helps uncover potential genetic causes of "
           "extinction of  \n  endangered and not-yet-endangered species by investigating Mullers Ratchet. "
           "\n "
           " Your help to improve understanding of such genomic decay might one day be \n  used to fight it. "
           "We hope you will enjoy the evolutionary research you are \n  doing, and wish you a pleasant "
           "computing experience.  \n  \n  Apparently you have just started this simulator for the first "
           "time. So your \n  preferences have to be set. \n   *  You may change preferences at any time by "
           "removing \n      or carefully editing the preferences file. \n   *  You may want this to allow "
           "computation of complex simulations \n      or to personalize results. \n  \n";
    eConsole.voiOutputToGlobalLog(banner.str());
    eConsole.voiOutputToScreen(banner.str());
    // A pause only; the answer is discarded.
    eConsole.strSimpleInput("Press enter to continue\n");

    uof64PrefAcceptKeyRAMmaximumMB = eConsole.f64Input(
        "Please indicate the maximal complexity of simulations you want to run (to \nreject simulations from "
        "a "
        "run-file that are too complex before even \nstarting them).\n\nWhat are the maximal RAM "
        "requirements (in "
        "MegaBytes) of simulations you \nwant to compute? Simulations that need more are excluded. Virtual "
        "memory \nmust not be used: the usable memory is the built-in memory less what the \noperating "
        "system "
        "and your everyday applications use. If you do not know \nbetter, enter the default or less than "
        "half of "
        "the physical memory. ",
        2, 4000, 10);
    uof64PrefAcceptKeyComputingTimeMaximumDays =
        eConsole.f64Input("\nWhat are the maximum computing time requirements (in days) of simulations \nyou "
                          "want to compute? (This "
                          "excludes simulations that need more days of \nuninterrupted computation and are "
                          "usually \"too much\" "
                          "for this operating \nsystem, since it would crash or be shut down earlier) ",
                          0.01, 10000, 7);
    const std::string tooSimple = eConsole.strSimpleInput(
        "\nAre there simulations you regard as \"too simple\" for this computer?\n(suggested answer is enter "
        "(=no), but you may nevertheless type \"yes\")");
    // find matches "yes" anywhere in the answer, so "yes please" counts. The match is
    // case-sensitive, so "Yes" counts as no.
    if (tooSimple.find("yes") != std::string::npos) {
        uof64PrefAcceptKeyRAMminimumMB = eConsole.f64Input(
            "\nWhat are the minimum RAM requirements (in MegaBytes) of simulations \nyou want to compute? "
            "(Simulations that need less MegaByte are \n\"not worthy of\" this CPU) ",
            0, 1000, 0);
        uof64PrefAcceptKeyComputingTimeMinimumHours =
            eConsole.f64Input("\nWhat are the minimum computing time requirements (in hours) of simulations "
                              "\nyou want to compute? "
                              "(Simulations that need less hours are \n\"not worthy of\" this CPU) ",
                              0, 1000, 0);
    } else {
        // Without a yes, both minimums are set to 0 instead of keeping earlier values.
        uof64PrefAcceptKeyRAMminimumMB = 0;
        uof64PrefAcceptKeyComputingTimeMinimumHours = 0;
    }

    const std::string first = eConsole.strSimpleInput(
        "\nDo you want to personalize simulation results? \nEnter any letter to keep your results anonymous "
        "(this ends the questions), \nor type \"yes\" to store your names in the results for the high-score "
        "list "
        "\nof Cladeworks. ");
    bool personalize = first.find("yes") != std::string::npos;
    // Personalizing needs a second "yes" after the consent text. Without both, the identity fields
    // are not asked for and keep their current values.
    if (personalize) {
        const std::string second = eConsole.strSimpleInput(
            "\nIf you personalize results by entering \n - a group name, \n - a personal name, \n - a "
            "GroupNameCheckPIN and a PersonalNameCheckPIN, \n - your nation and \n - a web link you want to "
            "promote, \nyou agree that these data are stored electronically by Cladeworks and \npublished on "
            "the "
            "high-score website " +
            strWebsite +
            ". \nIf in doubt, stay anonymous; do not change names and codes later. \nType in \"yes\", if you "
            "still want to personalize results or \nenter any letter, if you are not shure about it. \n\n");
        personalize = second.find("yes") != std::string::npos;
    }
    if (personalize) {
        uostrPrefFamilyName = eConsole.strInput(
            "\n\nPublic family or group name (to be published in highscores at " + strWebsite +
                "). If this name is not unique your results will be automatically added to the existing "
                "group "
                "with this name. ",
            0, 55);
        uostrPrefPersonalName = eConsole.strInput(
            "\nPublic personal or member name (will be published on the same site; enter return only, if you "
            "want to stay anonymous in the group): ",
            0, 55);
        uostrPrefEMailWeb = eConsole.strInput(
            "\nPublic contact link (Will be used as a URL web-link to allow people surfing the highscores to "
            "visit your website or email you. If your URL is not correct, people will not find you. The "
            "email "
            "account used to send your results to Cladeworks will not be published whatsoever.) : ",
            0, 90);
        // Asks again with the retry prompt until the code has no double quote, blank or tab. An
        // empty code, from just pressing enter, passes.
        auto askCode = [](const std::string& prompt, const std::string& retry) {
            std::string code = eConsole.strInput(prompt, 0, 20);
            while (code.find_first_of("\" \t") != std::string::npos)
                code = eConsole.strInput(retry, 0, 20);
            return code;
        };
        uostrPrefGroupNameCheckPIN = askCode(
            "\nNot-published GroupNameCheckPIN. \nIf you do not want any security on your account, just type "
            "enter.\nThe code keeps others from submitting results under your name. It is neither "
            "\npublished "
            "nor encrypted, must not contain spaces or tabs, and the first result \nyou submit fixes it. "
            "\nNow "
            "enter the code (without space or tabs) : ",
            "\n* Please correct! * No tabs and spaces allowed in GroupNameCheckPIN : ");
        uostrPrefPersonalNameCheckPIN =
            askCode("\nNot-published PersonalNameCheckPIN (see explanation above). This ID \nkeeps other "
                    "members of your "
                    "group from adding to your highscores, \nas all results submitted under your group and "
                    "personal name "
                    "without this ID will be anonymized. \nIf you do not want any security on your account, "
                    "just type "
                    "enter.\nNow enter the code (without space or tabs) : ",
                    "\n* Please correct! * No tabs and spaces allowed in PersonalNameCheckPIN : ");
        uostrPrefNation = eConsole.strInput("\nNation (may be published on the same site): ", 0, 55);
        uostrPrefSysRAM_CachStructure =
            eConsole.strInput("\nType \"unknown\" or enter system details like \nCPU type+speed Cache "
                              "size+speed RAM size+speed : ",
                              0, 70);
        // Adds blank lines after the identity questions, before the measurement text.
        eConsole.Out(std::string("\n\n") + "\n");
    }

    const std::string measuring =
        "\nNow current performance for the largest populations allowed on this CPU is "
        "estimated. This may take some moments of uninterruptable computation. ";
    const std::string result = "Performance, measured in MINDS (= Million INDividuals per Second) = ";
    eConsole.voiOutputToGlobalLog(measuring);
    eConsole.voiOutputToGlobalLog(result);
    eConsole.voiOutputToScreen(measuring);
    eConsole.voiOutputToScreen(result);
    // With no world, the performance is 0. Both intervals below then fall to 1, and the too-slow
    // messages are issued.
    uof64PrefEEPerformance = eWorld != nullptr ? eWorld->f64CurrentPerfomance() : 0.0;
    std::ostringstream measured;
    measured << uof64PrefEEPerformance << "\nThis means your CPU computes the evolution of a timestep with "
             << uof64PrefEEPerformance * 1000000 << " individuals in one second. \n";
    eConsole.voiOutputToScreen(measured.str());
    eConsole.voiOutputToGlobalLog(measured.str());

    // Fast interval: the individuals computed in one hundredth of a second at the measured rate.
    uoi32PrefFastInterruptIntervall = i32IntervalFromIndividuals(
        uof64PrefEEPerformance * 1000000 / 100,
        "Your computer is too slow for meaningful simulations. (uoi32PrefFastInterruptIntervall "
        "== 1)");
    // Slow interval: the individuals computed in two seconds at the measured rate.
    uoi32PrefSlowInterruptIntervall = i32IntervalFromIndividuals(
        uof64PrefEEPerformance * 1000000 * 2, "Your computer is absolutely too slow for meaningful "
                                              "simulations (uoi32PrefSlowInterruptIntervall == 1). ");

    // Everything asked and measured so far reaches the file only here. When this fails, the values
    // stay in memory and the caller gets false.
    if (!booSavePreferences()) {
        eConsole.Out(std::string("Could not save preferences file in simulators directory. ") + "\n");
        return false;
    }
    return true;
}

// Turns a span in days into "d h m s" parts, long or short form. Very short spans are shown in
// seconds and absurdly long ones as a remark.
std::string SController::strMakeNiceTimeLabelFromDays(double days, bool longForm) {
    try {
        std::ostringstream label;
        const double seconds = days * 24 * 3600;
        // Below two seconds the raw seconds are printed; for example, 0.00001 days gives 0.864
        // sec. Negative spans also land here.
        if (seconds < 2) {
            label << seconds << " sec";
            return label.str();
        }
        // This also bounds the day loop below, which subtracts one per step, to about a million
        // iterations.
        if (days > 1000000) {
            label << days << " days may point to a problem ;-)";
            return label.str();
        }
        // Each loop runs while more than one unit is left, so a whole unit is carried into the
        // next smaller unit (2.0 days give 1 day 23 hours 59 min 59 sec).
        auto count = [](double& x) {
            long n = 0;
            while (x > 1) {
                x = x - 1;
                ++n;
            }
            return n;
        };
        // After each count, x lies in (0, 1], so hours stay at most 23 and minutes and seconds at
        // most 59. Example: 1.5 days gives 1d, then 12 gives 11h, then 60 gives 59m, then 60 gives
        // 59s. Any fraction of a second left over is dropped.
        double x = days;
        const long d = count(x);
        x = x * 24;
        const long h = count(x);
        x = x * 60;
        const long m = count(x);
        x = x * 60;
        const long s = count(x);
        if (longForm)
            label << d << " days " << h << " hours " << m << " min " << s << " sec";
        else
            label << d << "d " << h << "h " << m << "m " << s << "s";
        return label.str();
    } catch (...) {
        eConsole.Error("Unspecified error in SController::strMakeNiceTimeLabelFromDays()! ");
        // On any exception the label is this fixed text, so callers always get a string back.
        return " failed!";
    }
}
