// The auto-save file of an unfinished run: a version line, the run's state (written and read by
// the parts that own it) and a 40-byte integrity block over everything before it. The block is
// the SHA-256 digest of the preceding bytes followed by their count as a 64-bit little-endian
// number; a file whose block does not match is treated as absent.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ByteStream.h"
#include "lattice/QueueState.h"

namespace trakona {

inline constexpr std::size_t kIntegrityBlockSize = 40;

std::array<std::uint8_t, kIntegrityBlockSize> integrityBlock(std::string_view bytes);

enum class AutoSaveCheck { Damaged, OtherVersion, Valid };

// Checks a whole file's bytes: first the integrity block, then the version line (at most 100
// characters, compared ignoring case). On Valid, payload holds the bytes between the version
// line and the integrity block.
AutoSaveCheck checkAutoSave(std::string_view file, std::string_view version, std::string_view* payload);

// The queue state section of the file: a flag byte (in the queue), and when it is set a 32-bit
// count, that many scores and the work done so far. Reading sets only these three fields.
void writeQueueSection(ByteWriter& out, const QueueState& q);
bool readQueueSection(ByteReader& in, QueueState& q);

// Saving and restoring one auto-save file. With an interval of 0 nothing is saved or restored;
// the file is deleted instead.
class AutoSave {
public:
    AutoSave(std::string file, std::string version) : file_(std::move(file)), version_(std::move(version)) {}

    void setInterval(double seconds) { interval_ = seconds; }
    void setFile(const std::string& file) { file_ = file; }
    const std::string& file() const { return file_; }
    void markSaved(double now) { lastSave_ = now; }
    double lastSave() const { return lastSave_; }

    // Saves when forced or when the interval has passed since the last save; payload gives the
    // run's state. Returns whether a file was written.
    bool saveIfDue(bool force, double now, const std::function<std::string()>& payload);
    // Looks for a saved run, showing what it finds; the payload of a valid file, else none.
    std::optional<std::string> load();
    // Empties and deletes the file (the run it held has finished).
    void discard() const;

private:
    bool write(const std::string& payload) const;

    std::string file_;
    std::string version_;
    double interval_ = 240;
    double lastSave_ = 0;
};

} // namespace trakona
