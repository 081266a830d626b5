// The user settings of trakona, kept in "config.txt" in the program folder: read with retry,
// old keys migrated, missing keys completed with defaults, values converted and corrected values
// written back.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "common/SettingsList.h"
#include "lattice/GenomeMaker.h"
#include "lattice/ResultSigning.h"
#include "platform/System.h"

namespace trakona {

inline constexpr const char* kSettingsFile = "config.txt";

namespace key {
inline constexpr const char* kResolution = "Resolution (XxY or 'auto')";
inline constexpr const char* kPriority = "Priority for background running ([N]ormal, [L]ow, [B]ackground)";
inline constexpr const char* kThreads = "Threads (number or 'auto')";
inline constexpr const char* kAutoSend = "Auto-send results ([Y]es, [N]o)";
inline constexpr const char* kUploadMethod = "Results upload method ('FTP' or 'HTTP')";
inline constexpr const char* kProxy = "Use proxy server for HTTP downloads (server,port or 'no')";
inline constexpr const char* kAutoSave = "Auto-save interval (seconds; 0 for no save)";
inline constexpr const char* kLatticeUpdate = "Update lattice files from web every N hours (0=don't)";
inline constexpr const char* kSampleDays = "Download sample results file after a number of days (0=don't)";
inline constexpr const char* kSampleHours =
    "Download sample results file after a number of hours (0=don't, min. 6)";
inline constexpr const char* kSampleBehaviour = "Sample file behaviour - use [L]atest only, or [A]ccumulate";
inline constexpr const char* kSampleUrl = "Sample file URL (.bin allowed)";
inline constexpr const char* kResultsMaxSize = "Results file maximum size before pruning (MB, 0 to disable)";
inline constexpr const char* kKeepMode = "Keep mode ([B]est results, [F]irst, [L]atest or [R]andom)";
inline constexpr const char* kKeepProportion = "Keep proportion (%)";
inline constexpr const char* kRemovedStore = "Removed results store (or 'none')";
inline constexpr const char* kSleepOnBattery = "Sleep on battery power";
inline constexpr const char* kCpuThrottle = "CPU throttle (%)";
inline constexpr const char* kPreferredLattices = "Preferred lattices (comma-separated list or 'none')";
inline constexpr const char* kTrialTypeRatios = "TrialType ratios";
inline constexpr const char* kParticlesPerThread = "Particles per extra thread (limits threading overhead)";
inline constexpr const char* kRechecks = "Rechecks for best-so-far results (min. 5)";
inline constexpr const char* kFtpCommand = "FTP command call";
inline constexpr const char* kFtpPassive = "Use passive (PASV) mode for FTP transfers";
inline constexpr const char* kFtpOld =
    "Use old FTP calling method (as pre-v4.34; can hang, but more compatible with ZoneAlarm)";
// Optional: the key of the results' integrity codes (the built-in project key when absent).
inline constexpr const char* kSigningKey = "Result signing key";
// Optional: where the project's web server is (scheme://host[:port]), an extra CA file trusted
// for https, and the largest file a download may bring.
inline constexpr const char* kWebServer = "Project web server";
inline constexpr const char* kExtraCaFile = "Extra CA file for HTTPS (or 'none')";
inline constexpr const char* kLargestDownload = "Largest download (MB)";
} // namespace key

inline constexpr const char* kDefaultWebServer = "http://trakona.invalid";
// The FTP client call on Windows, and the one for Debian's command-line client that replaces it
// (-n: the script's "user" line logs in, -i: no prompts, -v: the server's replies reported).
inline constexpr const char* kWindowsFtpCommand = "ftp -s:script.ftp";
inline constexpr const char* kDefaultFtpCommand = "ftp -inv < script.ftp";
inline constexpr int kDefaultLargestDownloadMb = 64;

// Where the project's web server keeps sample results; "{lattice}" stands for the lattice name.
inline constexpr const char* kDefaultSampleUrl = "http://trakona.invalid/samplefiles/{lattice}_100.bin";

struct Settings {
    int screenWidth = 0; // 0: the display chooses
    int screenHeight = 0;
    char priority = 'L';
    platform::ProcessClass processClass = platform::ProcessClass::Normal;
    platform::ThreadPriority threadPriority = platform::ThreadPriority::Lowest;
    int threads = 0; // 0: one per logical processor
    bool autoSend = true;
    bool httpUpload = true; // false: FTP
    bool useProxy = false;
    std::string proxyHost;
    std::uint16_t proxyPort = 0;
    double autoSaveInterval = 240; // seconds; 0: no auto-save
    int latticeUpdateHours = 12;
    int sampleDownloadHours = 24;
    char sampleBehaviour = 'L';
    std::string sampleUrl = kDefaultSampleUrl;
    std::int64_t resultsMaxBytes = 50LL * 1048576; // 0: no pruning
    char keepMode = 'B';
    float keepProportion = 0.5f;
    std::string removedStore = "results_removed.dat"; // empty: no store
    bool sleepOnBattery = true;
    int cpuThrottle = 100; // 1..100 %
    std::string preferredLattices = "none";
    std::array<int, kTrialTypeCount> trialRatios = kDefaultTrialRatios;
    int particlesPerExtraThread = 100;
    int rechecks = 5;
    std::string ftpCommand = kDefaultFtpCommand;
    bool ftpPassive = false;
    bool ftpOldMethod = false;
    std::string signingKey = kDefaultSigningKey;
    std::string webServer = kDefaultWebServer;
    std::string extraCaFile; // empty: none
    std::int64_t largestDownloadBytes = kDefaultLargestDownloadMb * 1048576LL;
};

// Default value of "TrialType ratios": "Random=0;Mutate=3;...;CellCommute=1;".
std::string defaultTrialTypeRatios();
// Reads "name=value;" pairs into ratios (names ignore case, values clamped to 0..999, names
// beginning with '#' skipped); names not present keep their ratio.
void parseTrialTypeRatios(std::string_view text, std::array<int, kTrialTypeCount>& ratios);

// Migrates old keys, completes missing ones with defaults and converts every value into
// settings, correcting in the list the values that must be corrected. Fields that a value leaves
// unchanged ("auto" resolution) keep what settings held.
void applySettings(SettingsList& list, Settings& settings);

// Loads the settings file (retrying while it exists but yields no entry: 2^i ms for i = 0..12),
// applies it and writes the list back. wait is called with each retry's delay in milliseconds.
void readSettings(Settings& settings, const std::string& path = kSettingsFile,
                  const std::function<void(int ms)>& wait = {});

} // namespace trakona
