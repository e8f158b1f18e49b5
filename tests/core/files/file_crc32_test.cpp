/*
 * Checks that a file's checksum is the standard CRC-32 of its bytes, and that a path which cannot
 * be read as a file gives zero. Short inputs are compared with fixed values, a long one with a
 * bitwise calculation done in the test.
 */
#include "core/files/file_crc32.h"

#include "core/files/file_stream_fixture.h"

namespace zyn::core {

class FileCrc32Test : public FileStreamTest {};

TEST_F(FileCrc32Test, IsTheStandardCrc32OfTheWholeFile)
{
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t expected;
    };
    std::string blocks;  // spans several 4096-byte reads
    // The 10000 bytes make two full blocks of 4096 and a rest of 1808, so the checksum must carry
    // over between reads.
    for (int i = 0; i < 10000; ++i)
        blocks.push_back(static_cast<char>(i * 7));
    const Case cases[] = {
        {"check value", "123456789", 0xCBF43926u},
        {"empty file", "", 0x00000000u},
        {"one byte", "a", 0xE8B7BE43u},
        {"pangram", "The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {"several blocks", blocks, 0u},  // compared with the byte-by-byte form below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t expected = c.expected;
        if (c.bytes.size() > 4096) {
            uint32_t crc = 0xFFFFFFFFu;
            for (char b : c.bytes) {
                crc ^= static_cast<uint8_t>(b);
                // The term 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise,
                // so the polynomial is applied only for a set bit.
                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
            expected = ~crc;
        }
        EXPECT_EQ(file_crc32(write_file("scene.sco", c.bytes).c_str()), expected);
    }
}

TEST_F(FileCrc32Test, AMissingFileOrAFolderGivesZero)
{
    EXPECT_EQ(file_crc32(path_of("missing.sco").c_str()), 0u);
    EXPECT_EQ(file_crc32(m_home.path().c_str()), 0u);
}

}  // namespace zyn::core
