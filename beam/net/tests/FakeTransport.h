// A project web server and FTP client in memory, for the transfer tests: GETs answer from a map
// of URLs, PUTs are recorded and answered by a function, and the FTP "client" reads the script
// the code wrote and acts on it as a real client with a real server would.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "lattice/tests/ResultsTestSupport.h"
#include "net/Transfer.h"

namespace trakona::test {

struct PutCall {
    std::string url;
    std::vector<net::MultipartPart> parts;
    std::string part(const std::string& name) const {
        for (const auto& p : parts)
            if (p.name == name) return p.content;
        return "";
    }
    std::string fileName() const {
        for (const auto& p : parts)
            if (p.fileName) return *p.fileName;
        return "";
    }
};

struct FakeTransport {
    std::map<std::string, std::string> files; // URL → body
    std::vector<std::string> gets;
    std::vector<PutCall> puts;
    // The answer to a PUT: success and the response page.
    std::function<bool(const PutCall&, std::string& response)> answerPut = [](const PutCall&, std::string& r) {
        r = "<html><pre id='signal'>Unknown\n</pre></html>";
        return true;
    };
    std::vector<std::string> scripts;   // FTP scripts as the client found them
    std::vector<unsigned> scriptModes;  // and their permission bits
    std::function<void(const std::string& script)> ftpClient; // acts on the script (in the program folder)

    net::Transport transport() {
        net::Transport t;
        t.get = [this](const std::string& url, const net::HttpOptions&) -> std::optional<std::string> {
            gets.push_back(url);
            const auto it = files.find(url);
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
        t.put = [this](const std::string& url, const std::vector<net::MultipartPart>& parts, const net::HttpOptions&,
                       const net::ShowText& show, std::string* response) {
            puts.push_back({url, parts});
            show("Getting socket...");
            std::string r;
            const bool ok = answerPut(puts.back(), r);
            if (response) *response = r;
            return ok;
        };
        t.run = [this](const std::string&, double) {
            platform::ProcessResult r;
            std::ifstream in("script.ftp", std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            struct stat st{};
            ::stat("script.ftp", &st);
            scripts.push_back(ss.str());
            scriptModes.push_back(st.st_mode & 0777);
            if (ftpClient) ftpClient(ss.str());
            r.started = true;
            r.exitCode = 0;
            return r;
        };
        return t;
    }
};

// A fresh folder per test that is also the working folder (the program folder of trakona) while
// the test runs.
class ProgramFolder : public TempFolder {
public:
    ProgramFolder() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(file("")); }
    ~ProgramFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

// n records of lattice "Demo" in the results file form.
inline std::string demoResults(int n, int firstLevel = 0) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        char genome[64];
        std::snprintf(genome, sizeof genome, "a=%03d;b=%03d;", (firstLevel + i) % 1000, (firstLevel + i) / 1000 % 1000);
        s += std::string(genome) + "\r\n" + std::to_string(i) + ".500000 (1.0 Mpts) [v4.44d] <Demo> {0A0B}\r\n";
    }
    return s;
}

} // namespace trakona::test
