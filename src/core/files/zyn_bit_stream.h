#pragma once
// The bit writer of profile files (".zynprfb"). Bits are packed least
// significant first into 32-bit words; each full word goes to the file as 4
// bytes, little-endian, so the first byte of the file holds the first 8 bits
// written and an n-bit value occupies the next n bit positions, lowest bit
// first.
//
// Varint: the value's digits in base 15, least significant first, 4 bits
// each, then the 4-bit terminator 15 (0 is the terminator alone; 123 is the
// nibbles 3, 8, 15).
// Time (write_delta): 1 bit, set when the value is smaller than the previous
// time written, then the absolute difference as a varint. The previous time
// starts at 0, so the first time of a file is the full value.
// String: the byte count in 12 bits, then each byte in 8 bits.
//
// The file is written whole or not at all: the words go to a temporary file
// beside it, which close puts in place only when every write succeeded.

#include <cstdint>
#include <string>

#include "platform/fs/file_system.h"

namespace zyn::core {

class EngineString;

class ZYNBitStream {
public:
    static constexpr int32_t kMaxStringBytes = 4095;  // what the 12-bit count can hold

    ZYNBitStream() = default;
    ~ZYNBitStream();
    ZYNBitStream(const ZYNBitStream&) = delete;
    ZYNBitStream& operator=(const ZYNBitStream&) = delete;

    // Closes any open file, starts every member again from its initial value
    // and starts the file for the path (its temporary file, until close).
    [[nodiscard]] bool open(const char* path);
    [[nodiscard]] bool is_open() const { return m_file.is_open(); }

    void write_bits(uint32_t value, int32_t bit_count);  // bit_count 0..32
    void write_varint(uint32_t value);
    void write_varint64(uint64_t value);
    void write_delta(int64_t time);
    // A longer text is cut to kMaxStringBytes bytes.
    void write_string(const EngineString& text);

    // Writes the pending partial word (unused high bits zero) and counts its
    // padding into total_bits; nothing when no bits are pending.
    void pad_to_word();
    // Hands the full words written so far to the (temporary) file; pending bits stay.
    void flush();
    // Writes the pending partial word, then puts the file in place. True when
    // the path now holds every word written (or no file was open); false
    // when a write, the flush to the disk or the rename failed, which leaves
    // no file at the path; error() tells why.
    [[nodiscard]] bool close();
    // The errno of the stream's first failure to write, 0 while there is none.
    [[nodiscard]] int error() const { return m_file.error(); }

    [[nodiscard]] uint64_t total_bits() const { return m_total_bits; }
    [[nodiscard]] int64_t previous_time() const { return m_previous_time; }

private:
    void write_word(uint32_t word);

    platform::ReplacingFile m_file;
    std::string m_pending;      // whole words not yet handed to the file
    uint32_t m_bit_buffer = 0;  // bits not yet written; the next goes to position m_bit_count
    int32_t m_bit_count = 0;    // 0..31 between writes
    uint64_t m_total_bits = 0;  // bits written since the stream was (re)built
    int64_t m_previous_time = 0;
};

}  // namespace zyn::core
