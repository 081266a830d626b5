// File operations with the rules model317 follows everywhere: a rename never replaces an
// existing file, and the results of renames and deletions are not needed by the callers.
#pragma once

#include <string>

// Renames from to to unless to exists (then nothing changes). True when the rename happened.
bool booRenameWithoutReplacing(const std::string& from, const std::string& to);
// Deletes a file; a missing file is no error. True when a file was deleted.
bool booDeleteFile(const std::string& name);
// Whether a file opens for reading.
bool booFileExists(const std::string& name);
