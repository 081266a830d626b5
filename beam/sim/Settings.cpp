/*
 * Turns the list read from the settings file into a Settings value. readSettings loads the file,
 * retrying while it is empty. applySettings first completes the list: it renames old keys,
 * converts the day-based sample period to hours and adds defaults for absent keys. It then
 * converts each value and writes any corrected value back into the list. readSettings finally
 * saves the list, so defaults and corrections reach the file. Values are looked up by key prefix,
 * so the long descriptive keys are matched by their first words.
 */
#include "sim/Settings.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "common/Ascii.h"
#include "common/Numbers.h"
#include "platform/Clock.h"

namespace trakona {

namespace {
// Gives '\0' for an empty value; otherwise single-letter choices accept "low", "l" or "L" alike.
char firstLetterUpper(const std::string& v) {
    return v.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
}
bool yes(const std::string& v) {
    return firstLetterUpper(v) == 'Y';
}

// An absent key reads as "", which parseInt and parseDouble turn into 0.
std::string get(const SettingsList& list, std::string_view prefix) {
    return list.getByPrefix(prefix).value_or("");
}

// Old files counted the sample download period in days; the value 3 was the old default and
// stands for one day.
void migrateSampleDays(SettingsList& list) {
    if (!list.exists(key::kSampleDays)) return;
    // The prefix also matches the hours key, and getByPrefix reads the last matching entry. For
    // example, 2 days gives 48 hours, and the old default of 3 gives 24.
    int days = parseInt(get(list, "Download sample"));
    if (days == 3) days = 1;
    const long long hours = static_cast<long long>(days) * 24;
    // The product is formed in 64 bits, so a day count near INT_MAX cannot overflow; the result is
    // capped at INT32_MAX and the kMaxHours clamp in applySettings lowers it further.
    list.setNumber(key::kSampleHours, static_cast<int>(std::clamp<long long>(hours, INT32_MIN, INT32_MAX)));
    list.remove(key::kSampleDays);
    // With the URL entry gone, the ensure step in complete puts back kDefaultSampleUrl.
    list.remove("Sample file URL");
}

// Each rename comes before its ensure, so an old short key such as "Threads" keeps its value under
// the full key instead of getting a default added beside it.
void complete(SettingsList& list) {
    list.rename("Resolution", key::kResolution);
    list.ensure(key::kResolution, "auto");
    list.ensure(key::kPriority, "L");
    list.rename("Threads", key::kThreads);
    list.ensure(key::kThreads, "auto");
    list.ensure(key::kAutoSend, "Y");
    list.ensure(key::kUploadMethod, "HTTP");
    list.ensure(key::kProxy, "no");
    list.ensure(key::kAutoSave, "240");
    list.ensure(key::kLatticeUpdate, "12");
    // Migration runs before the hours default is ensured, so a migrated period is not joined by a
    // second entry holding "24".
    migrateSampleDays(list);
    list.ensure(key::kSampleHours, "24");
    list.ensure(key::kSampleBehaviour, "L");
    list.ensure(key::kSampleUrl, kDefaultSampleUrl);
    list.ensure(key::kResultsMaxSize, "50");
    list.ensure(key::kKeepMode, "B");
    list.ensure(key::kKeepProportion, "50");
    list.ensure(key::kRemovedStore, "results_removed.dat");
    list.ensure(key::kSleepOnBattery, "Y");
    list.ensure(key::kCpuThrottle, "100");
    list.ensure(key::kPreferredLattices, "none");
    list.ensure(key::kTrialTypeRatios, defaultTrialTypeRatios());
    list.ensure(key::kParticlesPerThread, "100");
    list.ensure(key::kRechecks, "5");
    list.ensure(key::kFtpCommand, kDefaultFtpCommand);
    list.ensure(key::kFtpPassive, "N");
    list.ensure(key::kFtpOld, "N");
}

// Largest values the settings accept; beyond them a value is corrected and written back.
constexpr int kMaxScreenSide = 16384;
constexpr int kMaxThreads = 1024;
// 100 years in hours: 876000.
constexpr int kMaxHours = 100 * 365 * 24;
constexpr double kMaxAutoSaveSeconds = 1e7;
constexpr double kMaxResultsMb = 1e7;

// The number of a setting within [low, high]; a value outside (or not a number at all) is
// corrected to the nearest bound and written back.
double clampedNumber(SettingsList& list, std::string_view prefix, double low, double high) {
    const double v = parseDouble(get(list, prefix));
    const double c = std::isnan(v) ? low : std::clamp(v, low, high);
    // A NaN v never equals c, so it is always written back as low.
    if (c != v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", c);
        list.setByPrefix(std::string(prefix), buf);
    }
    return c;
}
// parseInt already limits the value to int range; text with no number reads as 0 before clamping.
int clampedInt(SettingsList& list, std::string_view prefix, int low, int high) {
    const int v = parseInt(get(list, prefix));
    const int c = std::clamp(v, low, high);
    if (c != v) list.setNumber(std::string(prefix), c);
    return c;
}

// Megabytes here are 1048576 bytes, so 50 gives 52428800. The clamp keeps the double below 2^63
// (about 9.22e18) before the cast.
std::int64_t megabytesToBytes(double mb) {
    const double bytes = mb * 1048576.0;
    if (!(bytes == bytes)) return 0; // NaN
    return static_cast<std::int64_t>(std::clamp(bytes, -9.0e18, 9.0e18));
}
} // namespace

// %g prints whole ratios without decimals, for example "Mutate=3;".
std::string defaultTrialTypeRatios() {
    std::string s;
    for (int i = 0; i < kTrialTypeCount; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s=%g;", kTrialTypeNames[i],
                      static_cast<double>(kDefaultTrialRatios[i]));
        s += buf;
    }
    return s;
}

// Each ';'-separated piece is split at its first '='. A piece without '=' or with an unknown name
// changes nothing, and a repeated name applies again, so the later one wins. For example,
// "Mutate=2000;#Random=5" sets Mutate to 999 and leaves Random alone.
void parseTrialTypeRatios(std::string_view text, std::array<int, kTrialTypeCount>& ratios) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(';', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(pos, end - pos);
        pos = end + 1;
        const auto eq = pair.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string name = trimWhite(pair.substr(0, eq));
        if (name.empty() || name[0] == '#') continue;
        const int value = std::clamp(parseInt(pair.substr(eq + 1)), 0, 999);
        for (int i = 0; i < kTrialTypeCount; ++i)
            if (equalsIgnoringCase(name, kTrialTypeNames[i])) ratios[i] = value;
    }
}

void applySettings(SettingsList& list, Settings& s) {
    complete(list);

    // A resolution that is no "WxH" of sane sizes becomes "auto".
    const std::string resolution = get(list, "Resolution");
    if (!equalsIgnoringCase(resolution, "auto")) {
        // "1024x768" splits into 1024 and 768. Without an 'x', h is 0, so the value is rewritten
        // as "auto" and the screen size fields keep what they held.
        const std::size_t x = resolution.find_first_of("xX");
        const int w = parseInt(resolution.substr(0, x)),
                  h = x == std::string::npos ? 0 : parseInt(resolution.substr(x + 1));
        if (w >= 1 && w <= kMaxScreenSide && h >= 1 && h <= kMaxScreenSide) {
            s.screenWidth = w;
            s.screenHeight = h;
        } else {
            list.setByPrefix("Resolution", "auto");
        }
    }

    // 'B' gives the idle process class. The thread priority is Normal for 'N', Lowest for 'L' and
    // Idle for anything else, 'B' and unknown letters included; the letter itself is never written
    // back.
    s.priority = firstLetterUpper(get(list, "Priority"));
    s.processClass = s.priority == 'B' ? platform::ProcessClass::Idle : platform::ProcessClass::Normal;
    s.threadPriority = s.priority == 'N'   ? platform::ThreadPriority::Normal
                       : s.priority == 'L' ? platform::ThreadPriority::Lowest
                                           : platform::ThreadPriority::Idle;

    const std::string threads = get(list, "Threads");
    // "auto" maps to 0, and so does text that is not a number.
    s.threads = equalsIgnoringCase(threads, "auto") ? 0 : parseInt(threads);
    if (s.threads < 0 || s.threads > kMaxThreads) {
        s.threads = std::clamp(s.threads, 0, kMaxThreads);
        // The value is written back as "auto" when the clamp lands on 0: "-3" becomes "auto" and
        // "5000" becomes "1024".
        list.setByPrefix("Threads", s.threads ? std::to_string(s.threads) : "auto");
    }
    s.autoSend = yes(get(list, "Auto-send"));
    s.httpUpload = equalsIgnoringCase(get(list, "Results upload method"), "HTTP");

    const std::string proxy = get(list, "Use proxy server");
    // Only "host,port" enables the proxy, because "no" has no comma. A port outside 1..65535,
    // including a non-numeric one read as 0, turns the proxy off and writes "no" back.
    const auto comma = proxy.find(',');
    s.useProxy = comma != std::string::npos;
    s.proxyHost = s.useProxy ? proxy.substr(0, comma) : "";
    const int port = s.useProxy ? parseInt(proxy.substr(comma + 1)) : 0;
    if (s.useProxy && (port < 1 || port > 65535)) {
        s.useProxy = false;
        s.proxyHost.clear();
        list.setByPrefix("Use proxy server", "no");
    }
    s.proxyPort = s.useProxy ? static_cast<std::uint16_t>(port) : 0;

    s.autoSaveInterval = clampedNumber(list, "Auto-save", 0, kMaxAutoSaveSeconds);
    s.latticeUpdateHours = clampedInt(list, "Update lattice", 0, kMaxHours);
    s.sampleDownloadHours = clampedInt(list, "Download sample", 0, kMaxHours);
    // Periods of 1 to 5 hours are raised to the 6-hour minimum named in the key; 0 still means no
    // download.
    if (s.sampleDownloadHours >= 1 && s.sampleDownloadHours <= 5) {
        s.sampleDownloadHours = 6;
        list.setNumber("Download sample", 6);
    }
    s.sampleBehaviour = firstLetterUpper(get(list, "Sample file behaviour"));
    s.sampleUrl = get(list, "Sample file URL");
    s.resultsMaxBytes = megabytesToBytes(clampedNumber(list, "Results file maximum size", 0, kMaxResultsMb));

    s.keepMode = firstLetterUpper(get(list, "Keep mode"));
    // Any letter other than B, F, L or R, or an empty value, resets the mode to 'B'.
    if (std::string_view("BFLR").find(s.keepMode) == std::string_view::npos || s.keepMode == '\0') {
        s.keepMode = 'B';
        list.setByPrefix("Keep mode", "B");
    }
    // Percent becomes a fraction: "50" gives 0.5f.
    s.keepProportion = static_cast<float>(clampedNumber(list, "Keep proportion", 0, 100) * 0.01);

    const std::string store = get(list, "Removed results store");
    s.removedStore = equalsIgnoringCase(store, "none") ? "" : store;
    s.sleepOnBattery = yes(get(list, "Sleep on battery"));

    // The value is always written back, so "0" or non-numeric text becomes "1" and "250" becomes
    // "100".
    s.cpuThrottle = std::clamp(parseInt(get(list, "CPU throttle")), 1, 100);
    list.setNumber("CPU throttle", s.cpuThrottle);

    // These lengths are capped at 499 characters here and 999 for the FTP command, but the capped
    // text is not written back.
    s.preferredLattices = get(list, "Preferred lattices").substr(0, 499);
    s.trialRatios = kDefaultTrialRatios;
    parseTrialTypeRatios(get(list, "TrialType ratios"), s.trialRatios);
    s.particlesPerExtraThread = clampedInt(list, "Particles per extra thread", 1, INT_MAX);

    // Values below 5, including non-numeric text read as 0, become 5; there is no upper bound.
    s.rechecks = parseInt(get(list, "Rechecks"));
    if (s.rechecks < 5) {
        s.rechecks = 5;
        list.setNumber("Rechecks", 5);
    }
    s.ftpCommand = get(list, "FTP command").substr(0, 999);
    // The comparison ignores surrounding white space and case, so " FTP -S:SCRIPT.FTP " is also
    // replaced.
    if (equalsIgnoringCase(trimWhite(s.ftpCommand), kWindowsFtpCommand)) {
        s.ftpCommand = kDefaultFtpCommand;
        list.setByPrefix("FTP command", s.ftpCommand);
    }
    s.ftpPassive = yes(get(list, "Use passive"));
    s.ftpOldMethod = yes(get(list, "Use old FTP calling"));
    // A project may add its results key; it is never written into the file otherwise.
    const std::string signingKey = get(list, key::kSigningKey);
    s.signingKey = signingKey.empty() ? kDefaultSigningKey : signingKey;
    const std::string webServer = get(list, key::kWebServer);
    s.webServer = webServer.empty() ? kDefaultWebServer : webServer;
    const std::string caFile = get(list, key::kExtraCaFile);
    s.extraCaFile = equalsIgnoringCase(caFile, "none") ? "" : caFile;
    // This key is never ensured, so an absent entry means 64 MB. A zero, negative or NaN value
    // also falls back to 64 MB, larger values stop at 65536 MB, and nothing is written back.
    const auto largest = list.getByPrefix(key::kLargestDownload);
    const double mb = largest ? parseDouble(*largest) : kDefaultLargestDownloadMb;
    s.largestDownloadBytes = megabytesToBytes(std::isnan(mb) || mb <= 0 ? kDefaultLargestDownloadMb : std::min(mb, 65536.0));
}

// A missing file skips the retries, and the saved list of defaults then creates it. An existing
// file that stays empty is tried 13 more times, waiting 8191 ms in all.
void readSettings(Settings& settings, const std::string& path, const std::function<void(int ms)>& wait) {
    SettingsList list;
    bool exists = loadSettingsFile(path, list);
    // Another instance may be rewriting the file: an existing file that yields nothing is read
    // again after 1, 2, 4, ... 4096 ms.
    for (int i = 0; exists && list.empty() && i <= 12; ++i) {
        const int ms = 1 << i;
        if (wait)
            wait(ms);
        else
            platform::sleepMilliseconds(ms);
        exists = loadSettingsFile(path, list);
    }
    applySettings(list, settings);
    saveSettingsFile(path, list);
}

} // namespace trakona
