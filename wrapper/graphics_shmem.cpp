/*
 * Writes the screensaver segment through one base pointer. format() clears all of it once. The
 * three doubles go through relaxed atomic references, so the timer thread and the main loop can
 * both store them. Texts and the status record are copied byte by byte to their fixed offsets.
 */
#include "graphics_shmem.h"

#include <algorithm>
#include <atomic>
#include <cstring>

void GraphicsShmem::format() {
    std::memset(base_, 0, size);
    base_[marker_offset] = 3;
}

void GraphicsShmem::store(std::size_t offset, double value) {
    // The atomic reference needs an aligned double; offsets 0, 8 and 16 are multiples of 8 from a
    // base aligned for doubles.
    std::atomic_ref<double>(*reinterpret_cast<double*>(base_ + offset))
        .store(value, std::memory_order_relaxed);
}

double GraphicsShmem::load(std::size_t offset) const {
    return std::atomic_ref<double>(*reinterpret_cast<double*>(base_ + offset))
        .load(std::memory_order_relaxed);
}

void GraphicsShmem::set_update_time(double seconds) {
    store(update_time_offset, seconds);
}
void GraphicsShmem::set_fraction_done(double fraction) {
    store(fraction_done_offset, fraction);
}
void GraphicsShmem::set_cpu_time(double seconds) {
    store(cpu_time_offset, seconds);
}
double GraphicsShmem::fraction_done() const {
    return load(fraction_done_offset);
}
double GraphicsShmem::cpu_time() const {
    return load(cpu_time_offset);
}

void GraphicsShmem::set_text(std::size_t field, const std::string& text) {
    std::size_t width = text_width(field);
    unsigned char* out = base_ + text_offsets[field];
    // Example: 100 characters into a 32-byte field keep 31, and the zeroing below writes the NUL
    // and clears whatever a longer earlier text left.
    std::size_t length = std::min(text.size(), width - 1);
    std::memcpy(out, text.data(), length);
    std::memset(out + length, 0, width - length);
}

void GraphicsShmem::set_status(const BOINC_STATUS& status) {
    unsigned char* out = base_ + status_offset;
    // Each member is copied with its own size and the cursor moves on, so the record is packed in
    // call order without padding.
    auto put = [&out](auto value) {
        std::memcpy(out, &value, sizeof value);
        out += sizeof value;
    };
    put(status.no_heartbeat);
    put(status.suspended);
    put(status.quit_request);
    put(status.reread_init_data_file);
    put(status.abort_request);
    put(status.working_set_size);
    put(status.max_working_set_size);
}
