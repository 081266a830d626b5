// The shared-memory segment "tazu" that a screensaver reads: times, fraction done, the first
// words of the progress file and the last BOINC status, at fixed byte offsets.
#pragma once

#include <array>
#include <boinc/boinc_api.h>
#include <cstddef>
#include <string>

class GraphicsShmem {
public:
    static constexpr const char* name = "tazu";
    static constexpr std::size_t size = 704;

    static constexpr std::size_t update_time_offset = 0;
    static constexpr std::size_t fraction_done_offset = 8;
    static constexpr std::size_t cpu_time_offset = 16;
    static constexpr std::size_t marker_offset = 24; // holds the byte 3
    static constexpr std::size_t status_offset = 668;

    // Offsets and widths of the text fields, in the order of progress_word_lines; the 32-byte
    // field at 249 is part of the layout but never written.
    static constexpr std::array<std::size_t, 17> text_offsets{25,  89,  153, 185, 217, 281, 313, 345, 377,
                                                              409, 441, 473, 505, 537, 569, 601, 633};
    static constexpr std::size_t text_width(std::size_t field) { return field < 2 ? 64 : 32; }

    // The status record follows the types of BOINC_STATUS, packed without padding: the five
    // flags, then the two working-set sizes. The library's newer trailing flag does not fit the
    // segment and is not copied.
    static constexpr std::size_t status_size =
        5 * sizeof(BOINC_STATUS::no_heartbeat) + 2 * sizeof(BOINC_STATUS::working_set_size);
    static_assert(status_offset + status_size == size, "status record must end the segment");

    // Works on `memory` of at least `size` bytes, aligned for doubles; format() zeroes it and
    // sets the marker byte.
    explicit GraphicsShmem(void* memory) : base_(static_cast<unsigned char*>(memory)) {}
    void format();

    // The three numbers are written whole and atomically: the main loop and the library's timer
    // thread both write them without a lock.
    void set_update_time(double seconds);
    void set_fraction_done(double fraction);
    void set_cpu_time(double seconds);
    double fraction_done() const;
    double cpu_time() const;

    // Copies at most width - 1 characters of `text` and a terminating NUL into text field `field`.
    void set_text(std::size_t field, const std::string& text);
    void set_status(const BOINC_STATUS& status);

private:
    void store(std::size_t offset, double value);
    double load(std::size_t offset) const;
    unsigned char* base_;
};
