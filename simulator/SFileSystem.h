// File operations shared by the run-file, marker-file, preferences and results code: renames that
// never replace an existing file, deletions whose result is not checked, the three-generation
// rotation of files that are set aside, and the writes that must survive a kill or a power cut at
// any moment (a file replaced whole, a waiting record appended exactly once).
#pragma once

#include <string>

// Renames `from` to `to` only when `to` does not exist; returns whether the rename happened.
// A missing source or an existing target changes nothing.
bool booRenameWithoutReplacing(const std::string& from, const std::string& to);

// Deletes a file; a missing file is no error.
void voiDeleteFile(const std::string& name);
// The same, and the deletion is on disk when it returns.
void voiDeleteFileDurably(const std::string& name);

// Whether the file exists and can be opened for reading (marker files count by presence only).
bool booFileOpensForReading(const std::string& name);

// Rotation into three generations: x0 moves to x1 and x1 to x2 (deleting x2) as far as needed
// to free x0, then x is renamed to x0. A slot that is already free stops the shift, so a rotation
// cut short by a kill loses no generation when it is repeated.
void voiRotateIntoThreeGenerations(const std::string& x, const std::string& x0, const std::string& x1,
                                   const std::string& x2);
// The first part of that rotation: frees x0.
void voiShiftGenerations(const std::string& x0, const std::string& x1, const std::string& x2);

// The current working folder, cut to at most 1000 characters ("" when it cannot be read).
std::string strCurrentDirectory();

// Replaces the file `name` with `text` so that a kill at any moment leaves either the old or the
// new content, never an empty or partial file: the text is written to `name` + ".tmp", flushed to
// disk and renamed over `name` (this rename replaces; the never-replace rule is for files set
// aside). False, with `name` unchanged, when any step failed.
bool booReplaceFileAtomically(const std::string& name, const std::string& text);

// Appends `text` to `name` (created when missing) in one write and flushes it to disk; false when
// the file could not be opened or written.
bool booAppendToFileDurably(const std::string& name, const std::string& text);

// Whether the file `name` exists and ends with exactly the bytes of `text`.
bool booFileEndsWith(const std::string& name, const std::string& text);

// The whole content of a file; false when it cannot be opened or read.
bool booReadWholeFile(const std::string& name, std::string& text);

// Whether two names lead to one and the same file.
bool booSameFile(const std::string& first, const std::string& second);

// What became of a file that waited to be appended to another.
enum class EWaitingAppend {
    enuAppended,     // appended now; the waiting file is deleted
    enuAlreadyThere, // the target already ended with exactly these bytes; the waiting file is deleted
    enuOpenFailed,   // the target could not be opened; the waiting file stays
    enuWriteFailed   // the waiting file could not be read or the target not written; it stays
};

// Appends the content of the file `waiting` to `target` exactly once: not when `target` already
// ends with exactly those bytes (an earlier process was stopped after the append, before the
// deletion), and `waiting` is deleted only after the append is on disk.
EWaitingAppend enuAppendWaitingFile(const std::string& waiting, const std::string& target);

// Test hook: when the environment variable M317_TEST_KILL_AT names this point ("<step>:<file>",
// or "*" for every point), optionally followed by "@<n>" (the n-th time it is passed, default 1),
// the process kills itself with SIGKILL here, so that tests can stop it inside a sequence of file
// operations. Without the variable it does nothing.
void voiKillPoint(const std::string& step, const std::string& file);
