// Test support for the results files: the per-test folder and a capture of the message channel's
// texts that can be searched.
#pragma once

#include <string>

#include "common/tests/CapturedMessages.h"
#include "common/tests/TempFolder.h"

namespace trakona::test {

// Every text shown while it lives; warnings never stop the program.
class Messages : public CapturedMessages {
public:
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
};

} // namespace trakona::test
