// Test support for the results files: a fresh folder per test and a capture of the message
// channel's texts.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/MessageChannel.h"

namespace trakona::test {

class ResultsFolder {
public:
    ResultsFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() / ("trakona_results_" + std::to_string(::getpid()) + "_" +
                                                          info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ResultsFolder() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    void write(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories((path_ / name).parent_path());
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::filesystem::path path_;
};

// Every text shown while it lives; warnings never stop the program.
class Messages {
public:
    Messages() {
        previous_ = setMessageSink([this](const std::string& text, bool) { texts.push_back(text); });
    }
    ~Messages() { setMessageSink(previous_); }
    bool contains(const std::string& part) const {
        for (const auto& t : texts)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    int count(const std::string& part) const {
        int n = 0;
        for (const auto& t : texts)
            n += t.find(part) != std::string::npos;
        return n;
    }
    std::vector<std::string> texts;

private:
    MessageSink previous_;
};

} // namespace trakona::test
