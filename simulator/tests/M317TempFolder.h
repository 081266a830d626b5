// Test fixture: every test runs in a fresh temporary folder (model317 works on fixed file names
// in its working folder) with a controller in its constructor state.
#pragma once

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

#include "SController.h"

class M317TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        uoOldFolder = std::filesystem::current_path();
        char pattern[] = "/tmp/m317ctl_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        uoFolder = pattern;
        std::filesystem::current_path(uoFolder);
        eCEO = SController();
        voiLinkControllerToConsole();
    }
    void TearDown() override {
        std::filesystem::current_path(uoOldFolder);
        std::filesystem::remove_all(uoFolder);
        eCEO = SController();
    }
    static void voiWrite(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
    }
    static std::string strRead(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static bool booExists(const std::string& name) { return std::filesystem::exists(name); }

    std::filesystem::path uoOldFolder;
    std::filesystem::path uoFolder;
};
