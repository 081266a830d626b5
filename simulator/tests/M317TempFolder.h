// Test fixture: every test runs in a fresh temporary folder (model317 works on fixed file names
// in its working folder) with a controller in its constructor state.
#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "M317TestSupport.h"
#include "SController.h"

class M317TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        uoWork.emplace();
        uoFolder = uoWork->path();
        eCEO = SController();
        voiLinkControllerToConsole();
    }
    void TearDown() override {
        uoWork.reset();
        eCEO = SController();
    }
    static void voiWrite(const std::string& name, const std::string& text) { m317test::voiWriteFile(name, text); }
    static std::string strRead(const std::string& name) { return m317test::strReadFile(name); }
    static bool booExists(const std::string& name) { return std::filesystem::exists(name); }

    std::optional<m317test::ScopedWorkFolder> uoWork;
    std::filesystem::path uoFolder;
};
