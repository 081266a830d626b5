// Helpers for the model317 tests: a temporary working folder, captured standard output, scripted
// standard input, a controller link, and reading and writing whole files.
#pragma once

#include "M317Glob.h"
#include "SConsole.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <unistd.h>

namespace m317test {

// A copy of a field of an individual's link-and-fitness records, which are packed: the test macros
// take their arguments by reference, and a reference to a field off its natural alignment is
// undefined. Taken by value, the field is read as the compiler knows it is laid out.
template <class T> T copyOf(T field) {
    return field;
}

// A fresh temporary folder that is the working folder while the object lives.
class ScopedWorkFolder {
public:
    ScopedWorkFolder() : uoOld(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "m317test_XXXXXX").string();
        uoDir = ::mkdtemp(pattern.data());
        std::filesystem::current_path(uoDir);
    }
    ~ScopedWorkFolder() {
        std::error_code ignored;
        std::filesystem::current_path(uoOld, ignored);
        std::filesystem::remove_all(uoDir, ignored);
    }
    const std::filesystem::path& path() const { return uoDir; }

private:
    std::filesystem::path uoOld;
    std::filesystem::path uoDir;
};

// Standard output goes into a string while the object lives.
class CapturedStdout {
public:
    CapturedStdout() : upOld(std::cout.rdbuf(uoText.rdbuf())) {}
    ~CapturedStdout() { std::cout.rdbuf(upOld); }
    std::string str() const { return uoText.str(); }
    void clear() { uoText.str(""); }

private:
    std::ostringstream uoText;
    std::streambuf* upOld;
};

// Standard input read from a string, delivered like a pipe: characters come one at a time and
// none counts as already waiting in the buffer.
class PipeBuffer : public std::streambuf {
public:
    explicit PipeBuffer(std::string data) : uoData(std::move(data)) {}

protected:
    int_type underflow() override {
        return uoPos < uoData.size() ? traits_type::to_int_type(uoData[uoPos]) : traits_type::eof();
    }
    int_type uflow() override {
        return uoPos < uoData.size() ? traits_type::to_int_type(uoData[uoPos++]) : traits_type::eof();
    }
    std::streamsize showmanyc() override { return 0; }

private:
    std::string uoData;
    std::size_t uoPos = 0;
};

class ScriptedStdin {
public:
    explicit ScriptedStdin(std::string data) : uoBuffer(std::move(data)), upOld(std::cin.rdbuf(&uoBuffer)) {
        std::cin.clear();
    }
    ~ScriptedStdin() {
        std::cin.rdbuf(upOld);
        std::cin.clear();
    }

private:
    PipeBuffer uoBuffer;
    std::streambuf* upOld;
};

// The controller's side of the console, with plain settable values.
class TestControllerLink : public SConsoleControllerLink {
public:
    bool booInteractiveModeIsOn() const override { return interactive; }
    bool booPrefBatchOutputToScreen() const override { return screen; }
    bool booPrefStandardOutputToFile() const override { return file; }
    int32_t i32PrefMaximumLogFileSize() const override { return limit; }
    bool booGUI_IsActive() const override { return gui; }
    void voiAddToInterruptCounters(int32_t individuals) override {
        fast += individuals;
        slow += individuals;
    }
    bool interactive = false, screen = false, file = false, gui = false;
    int32_t limit = 2000000;
    int64_t fast = 0, slow = 0;
};

// Links eConsole to a test controller while the object lives. The link, the counters and the
// "Errors" record found before come back afterwards, so that tests of other parts in the same
// process are not disturbed.
class ScopedConsoleState {
public:
    explicit ScopedConsoleState(SConsoleControllerLink* link)
        : upOld(SConsole::upGetControllerLink()), uoi32Errors(eConsole.poi32OverallErrorCounter),
          uoi32Warnings(eConsole.poi32OverallWarningCounter), uof64ErrorsRecord(eParameter[enuErrors].Value) {
        SConsole::voiSetControllerLink(link);
    }
    ~ScopedConsoleState() {
        SConsole::voiSetControllerLink(upOld);
        eConsole.poi32OverallErrorCounter = uoi32Errors;
        eConsole.poi32OverallWarningCounter = uoi32Warnings;
        eParameter[enuErrors].Value = uof64ErrorsRecord;
    }

private:
    SConsoleControllerLink* upOld;
    int32_t uoi32Errors, uoi32Warnings;
    double uof64ErrorsRecord;
};

// Puts eConsole into the state of a fresh process (its link is set by the caller).
inline void voiResetConsole() {
    eConsole.postrLogFileGlobalNameForThisSession.clear();
    eConsole.poi32CharsWrittenToLogFileGlobal = 0;
    eConsole.poi32OverallErrorCounter = 0;
    eConsole.poi32OverallWarningCounter = 0;
}

inline std::string strReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void voiWriteFile(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace m317test
