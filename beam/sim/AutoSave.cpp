/*
 * Builds and checks the auto-save file. integrityBlock yields a SHA-256 digest followed by a
 * little-endian byte count, and checkAutoSave tests that block before it reads the version line.
 * AutoSave writes the body first and appends the block afterwards, so a write that is cut short
 * fails the check. The queue helpers carry the queue fields through the byte streams and reject
 * counts the data cannot hold. An interval of 0 turns both saving and loading into deleting the
 * file.
 */
#include "sim/AutoSave.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "common/SettingsList.h"
#include "platform/Files.h"
#include "platform/Sha256.h"

namespace trakona {

std::array<std::uint8_t, kIntegrityBlockSize> integrityBlock(std::string_view bytes) {
    std::array<std::uint8_t, kIntegrityBlockSize> block{};
    const auto digest = platform::Sha256::of(bytes);
    std::copy(digest.begin(), digest.end(), block.begin());
    // Example: 300 bytes give block[32] = 0x2C, block[33] = 0x01 and zeros after them.
    const std::uint64_t n = bytes.size();
    for (int i = 0; i < 8; ++i)
        block[32 + i] = static_cast<std::uint8_t>(n >> (8 * i));
    return block;
}

AutoSaveCheck checkAutoSave(std::string_view file, std::string_view version, std::string_view* payload) {
    // A file shorter than 40 bytes cannot hold the block.
    if (file.size() < kIntegrityBlockSize) return AutoSaveCheck::Damaged;
    const std::string_view body = file.substr(0, file.size() - kIntegrityBlockSize);
    const auto expected = integrityBlock(body);
    if (file.substr(body.size()) !=
        std::string_view(reinterpret_cast<const char*>(expected.data()), expected.size()))
        return AutoSaveCheck::Damaged;
    // A version line of up to 100 characters has its newline at index 100 or earlier, which is
    // within these 101 bytes.
    const std::string_view head = body.substr(0, 101);
    const auto lf = head.find('\n');
    const std::string_view line = head.substr(0, std::min<std::size_t>(lf, 100));
    // Example: version "V1" matches a body that starts with "v1\n".
    if (lf == std::string_view::npos || lf > 100 || !equalsIgnoringCase(line, version))
        return AutoSaveCheck::OtherVersion;
    // The payload points into file, so it stays valid only while the caller's bytes live.
    if (payload) *payload = body.substr(lf + 1);
    return AutoSaveCheck::Valid;
}

void writeQueueSection(ByteWriter& out, const QueueState& q) {
    out.value<std::uint8_t>(q.inQueue ? 1 : 0);
    if (!q.inQueue) return;
    out.value(static_cast<std::int32_t>(q.scores.size()));
    for (const double s : q.scores)
        out.value(s);
    out.value(q.work);
}

bool readQueueSection(ByteReader& in, QueueState& q) {
    std::uint8_t flag = 0;
    if (!in.value(flag)) return false;
    // The fields are reset before the flag is checked, so a record that is not in the queue reads
    // as empty scores and zero work.
    q.scores.clear();
    q.work = 0;
    q.inQueue = flag != 0;
    if (!q.inQueue) return true;
    std::int32_t count = 0;
    if (!in.value(count)) return false;
    // A count that the remaining bytes cannot hold is a damaged file, not an allocation request.
    if (count < 0 || static_cast<std::size_t>(count) > in.remaining() / sizeof(double)) {
        in.fail();
        return false;
    }
    q.scores.resize(static_cast<std::size_t>(count));
    // The individual reads are not checked; the result rests on the reader's failed state after
    // the last read.
    for (double& s : q.scores)
        in.value(s);
    in.value(q.work);
    return !in.failed();
}

bool AutoSave::write(const std::string& payload) const {
    const std::string body = version_ + "\n" + payload;
    std::FILE* f = std::fopen(file_.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(body.data(), 1, body.size(), f) == body.size();
    // fclose is checked because buffered bytes may only fail to write when the file is closed.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) return false;
    // The block goes on after the file is closed: a run stopped while writing leaves a file whose
    // block does not match.
    const auto block = integrityBlock(body);
    f = std::fopen(file_.c_str(), "ab");
    if (!f) return false;
    ok = std::fwrite(block.data(), 1, block.size(), f) == block.size();
    return std::fclose(f) == 0 && ok;
}

bool AutoSave::saveIfDue(bool force, double now, const std::function<std::string()>& payload) {
    // A zero interval removes any earlier file and saves nothing.
    if (interval_ == 0) {
        std::remove(file_.c_str());
        return false;
    }
    // Example: with an interval of 240 and a last save at 100, time 339 skips the save and time
    // 340 saves.
    if (!force && now < lastSave_ + interval_) return false;
    show("Auto-saving...");
    const bool ok = write(payload());
    // lastSave_ moves forward even when the write fails, so a retry waits a full interval.
    lastSave_ = now;
    show("Done");
    return ok;
}

std::optional<std::string> AutoSave::load() {
    if (interval_ == 0) {
        std::remove(file_.c_str());
        return std::nullopt;
    }
    show("Searching for auto-saved file...");
    const auto bytes = platform::readWholeFile(file_);
    std::string_view payload;
    // A missing file is treated like a damaged one.
    const AutoSaveCheck check = bytes ? checkAutoSave(*bytes, version_, &payload) : AutoSaveCheck::Damaged;
    if (check != AutoSaveCheck::Damaged) update("Found auto-save file: loading...");
    // A file from another version is removed so it is not found again.
    if (check == AutoSaveCheck::OtherVersion) std::remove(file_.c_str());
    if (check != AutoSaveCheck::Valid) {
        show("No file present");
        return std::nullopt;
    }
    // The payload is copied because it points into bytes, which is local.
    return std::string(payload);
}

void AutoSave::discard() const {
    // The file is emptied first; if remove then fails, the empty file still fails the check as
    // Damaged.
    if (std::FILE* f = std::fopen(file_.c_str(), "wb")) std::fclose(f);
    std::remove(file_.c_str());
}

} // namespace trakona
