#pragma once
// The cursor that resource-file records are read through: little-endian
// numbers and strings (an int32 byte count, then the bytes) from a file held
// in memory. Nothing read is trusted: a string or a count that needs more
// bytes than remain, or a negative one, stops the reading with one message
// that names the file and the byte; from then on every read gives zero and
// ok() stays false. A record whose data breaks a rule of its own (an index
// past its table, too many bones) stops it the same way with its own message.
// The record layouts share their field order with ResourceFileWriter
// through one template per record (see mesh.h, material.h, ...).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/text/engine_string.h"

namespace zyn::resources {

class ResourceFileReader {
public:
    static constexpr bool kReading = true;

    ResourceFileReader(const uint8_t* data, size_t size, const core::EngineString& path)
        : m_data(data), m_size(size), m_path(path)
    {
    }

    void u32(uint32_t& value) { value = take32(); }
    void i32(int32_t& value) { value = static_cast<int32_t>(take32()); }
    void f32(float& value)
    {
        const uint32_t bits = take32();
        std::memcpy(&value, &bits, 4);
    }
    void u8(uint8_t& value)
    {
        if (!need(1)) {
            value = 0;
            return;
        }
        value = m_data[m_pos++];
    }
    // `count` floats in a row.
    void floats(float* values, size_t count)
    {
        if (!need(count * 4)) {
            std::memset(values, 0, count * 4);
            return;
        }
        std::memcpy(values, m_data + m_pos, count * 4);
        m_pos += count * 4;
    }
    void string(core::EngineString& value);

    // A run of fixed-size fields whose whole length is checked once: its
    // reads are plain loads. Taken only after the length was checked
    // (a failed take leaves ok() false and the caller stops).
    class Block {
    public:
        void u32(uint32_t& value) { take(&value, 4); }
        void i32(int32_t& value) { take(&value, 4); }
        void f32(float& value) { take(&value, 4); }
        void u8(uint8_t& value) { value = *m_at++; }
        void floats(float* values, size_t count) { take(values, count * 4); }

    private:
        friend class ResourceFileReader;
        explicit Block(const uint8_t* at) : m_at(at) {}
        void take(void* value, size_t bytes)
        {
            std::memcpy(value, m_at, bytes);
            m_at += bytes;
        }
        const uint8_t* m_at;
    };
    // The next `bytes` bytes as a block; with fewer left the reading stops
    // and the block must not be read.
    Block block(size_t bytes)
    {
        static const uint8_t kNothing = 0;
        if (!need(bytes))
            return Block(&kNothing);
        const uint8_t* at = m_data + m_pos;
        m_pos += bytes;
        return Block(at);
    }

    // A count of items that take at least `min_bytes` each: false (and the
    // reading stopped) when it is negative or more than the rest of the file
    // can hold. A u32 count above the int32 range counts as negative.
    bool count(int32_t& value, size_t min_bytes)
    {
        i32(value);
        return check_count(value, min_bytes);
    }
    bool count(uint32_t& value, size_t min_bytes)
    {
        u32(value);
        return check_count(value > 0x7FFFFFFFu ? -1 : static_cast<int64_t>(value), min_bytes);
    }
    // The record count of a section: 0 or negative holds no records, as in a
    // well-formed file; a count the rest of the file cannot hold stops reading.
    bool section_count(int32_t& value, size_t min_bytes)
    {
        i32(value);
        return value <= 0 || check_count(value, min_bytes);
    }

    [[nodiscard]] bool ok() const { return !m_failed; }
    // Stops the reading: "Resource file <path> is damaged: <why> (byte <n>)".
    void fail_damaged(const char* why);
    // Stops the reading with a message of the record's own.
    void fail(const core::EngineString& message);
    [[nodiscard]] const core::EngineString& error() const { return m_error; }
    [[nodiscard]] const core::EngineString& path() const { return m_path; }
    [[nodiscard]] size_t position() const { return m_pos; }
    [[nodiscard]] size_t remaining() const { return m_size - m_pos; }

private:
    bool need(size_t bytes)
    {
        if (m_failed)
            return false;
        if (bytes > m_size - m_pos) {
            fail_damaged("the file ends inside a record");
            return false;
        }
        return true;
    }
    uint32_t take32()
    {
        if (!need(4))
            return 0;
        uint32_t value;
        std::memcpy(&value, m_data + m_pos, 4);  // little-endian host; the format is little-endian
        m_pos += 4;
        return value;
    }
    bool check_count(int64_t value, size_t min_bytes);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    core::EngineString m_path;
    bool m_failed = false;
    core::EngineString m_error;
};

}  // namespace zyn::resources
