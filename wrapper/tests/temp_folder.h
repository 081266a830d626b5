// A fresh temporary folder that is the current directory for the life of the object.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class TempFolder {
public:
    // mkdtemp fills in the XXXXXX in place and creates the folder, so the pattern must be a
    // writable string passed through data().
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wrapper_test.XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    // The previous directory is restored first, then the folder and everything the test wrote into
    // it are deleted.
    ~TempFolder() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }
    // Copying is disabled, so only one object restores the directory and removes the folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Names are relative to the current directory, which is the temporary folder while a
    // TempFolder exists.
    static void write(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};
