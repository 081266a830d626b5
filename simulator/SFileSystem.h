// File operations shared by the run-file, marker-file and preferences code: renames that never
// replace an existing file, deletions whose result is not checked, and the three-generation
// rotation of files that are set aside.
#pragma once

#include <string>

// Renames `from` to `to` only when `to` does not exist; returns whether the rename happened.
// A missing source or an existing target changes nothing.
bool booRenameWithoutReplacing(const std::string& from, const std::string& to);

// Deletes a file; a missing file is no error.
void voiDeleteFile(const std::string& name);

// Whether the file exists and can be opened for reading (marker files count by presence only).
bool booFileOpensForReading(const std::string& name);

// Rotation into three generations: delete x2, rename x1 to x2, x0 to x1, then x to x0.
void voiRotateIntoThreeGenerations(const std::string& x, const std::string& x0, const std::string& x1,
                                   const std::string& x2);

// The current working folder, cut to at most 1000 characters ("" when it cannot be read).
std::string strCurrentDirectory();
