/*
 * Checks the segment layout byte by byte on a vector of 64-bit words. The fixture fills one more
 * word than the segment needs with a recognisable pattern and then formats the segment. Each test
 * can therefore see both what was written and that nothing spilled past byte 704.
 */
#include "graphics_shmem.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

class WrapperGraphicsShmem : public testing::Test {
protected:
    // 704 / 8 + 1 = 89 words, or 712 bytes: the segment plus one guard word.
    WrapperGraphicsShmem() : memory_(GraphicsShmem::size / 8 + 1, 0xdeadbeefdeadbeefULL) { shmem_.format(); }
    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(memory_.data()); }
    double double_at(std::size_t offset) {
        double value;
        std::memcpy(&value, bytes() + offset, sizeof value);
        return value;
    }
    // Reads through memcpy, so an offset such as 668 needs no alignment for T.
    template <class T> T at(std::size_t offset) {
        T value;
        std::memcpy(&value, bytes() + offset, sizeof value);
        return value;
    }

    std::vector<unsigned long long> memory_; // aligned for doubles, one guard word past the end
    // Declared after memory_, so it is built from the vector's storage only after that storage
    // exists.
    GraphicsShmem shmem_{memory_.data()};
};

TEST_F(WrapperGraphicsShmem, FormatZeroesTheSegmentAndSetsTheMarker) {
    for (std::size_t i = 0; i < GraphicsShmem::size; ++i) {
        EXPECT_EQ(bytes()[i], i == 24 ? 3 : 0) << "byte " << i;
    }
    // Byte 704 is the first guard byte and must still hold the fill pattern.
    EXPECT_EQ(bytes()[GraphicsShmem::size], 0xef); // nothing written past the end
}

TEST_F(WrapperGraphicsShmem, NumbersAtTheirOffsets) {
    shmem_.set_update_time(1.5e9);
    shmem_.set_fraction_done(0.355);
    shmem_.set_cpu_time(150.5);
    EXPECT_EQ(at<double>(0), 1.5e9);
    EXPECT_EQ(at<double>(8), 0.355);
    EXPECT_EQ(at<double>(16), 150.5);
    EXPECT_EQ(shmem_.fraction_done(), 0.355);
    EXPECT_EQ(shmem_.cpu_time(), 150.5);
    EXPECT_EQ(bytes()[24], 3);
}

TEST_F(WrapperGraphicsShmem, TextFieldsLayoutAndTruncation) {
    // Offsets: two 64-byte fields from 25, then 32-byte fields from 153 with 249 left out.
    const std::size_t expected[] = {25,  89,  153, 185, 217, 281, 313, 345, 377,
                                    409, 441, 473, 505, 537, 569, 601, 633};
    for (std::size_t field = 0; field < 17; ++field) {
        EXPECT_EQ(GraphicsShmem::text_offsets[field], expected[field]);
        // 100 characters exceed every width, so every field is written truncated.
        shmem_.set_text(field, std::string(100, static_cast<char>('a' + field)));
    }
    for (std::size_t field = 0; field < 17; ++field) {
        std::size_t width = field < 2 ? 64 : 32;
        const char* text = reinterpret_cast<const char*>(bytes() + expected[field]);
        EXPECT_EQ(std::string(text), std::string(width - 1, static_cast<char>('a' + field)));
    }
    for (std::size_t i = 249; i < 281; ++i) {
        EXPECT_EQ(bytes()[i], 0) << "unwritten field, byte " << i;
    }
    // The last field starts at 633 and ends at 665, three bytes before the status record at 668.
    for (std::size_t i = 665; i < 668; ++i) {
        EXPECT_EQ(bytes()[i], 0) << "gap before the status, byte " << i;
    }
    // A shorter text clears the rest of the field.
    shmem_.set_text(2, "short");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes() + 153)), "short");
    // The field's last byte, 153 + 31, stays zero because set_text zeroes from the end of the text
    // through the whole field width.
    EXPECT_EQ(bytes()[153 + 31], 0);
}

TEST_F(WrapperGraphicsShmem, StatusRecordIsPackedAt668) {
    BOINC_STATUS status{};
    status.no_heartbeat = 1;
    status.suspended = 2;
    status.quit_request = 3;
    status.reread_init_data_file = 4;
    status.abort_request = 5;
    status.working_set_size = 6.5;
    status.max_working_set_size = 7.5;
    // network_suspended is set so that the final check can show the trailing flag is not copied:
    // byte 704 stays untouched.
    status.network_suspended = 9;
    shmem_.set_status(status);
    for (int flag = 0; flag < 5; ++flag) {
        // There are five 4-byte int flags at 668, 672 and so on, so the doubles start at 688 and
        // 696.
        EXPECT_EQ(at<int>(668 + 4 * flag), flag + 1);
    }
    EXPECT_EQ(at<double>(688), 6.5);
    EXPECT_EQ(at<double>(696), 7.5);
    EXPECT_EQ(bytes()[GraphicsShmem::size], 0xef); // the record ends the segment
}

} // namespace
