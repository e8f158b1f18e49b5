#pragma once
// One field order for a savegame part's writer and its reader. A part that
// owns saved state names its fields once in `template <class Io> void
// transfer(Io& io)`; SaveFieldWriter writes each field through the stream's
// binary encoding, SaveFieldReader reads it back into the same variable, so
// the writer and the reader cannot disagree. A short stream shows in the
// stream's own state (is_ok), which the caller checks after the last field.
//
// Fields: i32, u32 and f32 4 bytes, i64 and u64 8 bytes (both through the
// stream's 8-byte signed field, so either reads what the other wrote), u8
// and boolean 1 byte, a string its i32 byte length and the bytes. The same
// order read through a text stream reads blank-separated tokens instead.

#include <cstdint>

#include "core/files/file_stream.h"

namespace zyn::core {

class SaveFieldWriter {
public:
    static constexpr bool kReading = false;
    explicit SaveFieldWriter(FileStreamBase& stream) : m_stream(stream) {}

    void i32(int32_t& value) { m_stream.write_int(value); }
    void i64(int64_t& value) { m_stream.write_int64(value); }
    void u64(uint64_t& value) { m_stream.write_int64(static_cast<int64_t>(value)); }
    void u32(uint32_t& value) { m_stream.write_uint(value); }
    void f32(float& value) { m_stream.write_float(value); }
    void u8(uint8_t& value) { m_stream.write_uint8(value); }
    void string(EngineString& value) { m_stream.write_token(value); }
    [[nodiscard]] bool is_ok() const { return m_stream.is_ok(); }
    void boolean(bool& value) { m_stream.write_bool(value); }
    [[nodiscard]] FileStreamBase& stream() { return m_stream; }

private:
    FileStreamBase& m_stream;
};

class SaveFieldReader {
public:
    static constexpr bool kReading = true;
    explicit SaveFieldReader(FileStreamBase& stream) : m_stream(stream) {}

    void i32(int32_t& value) { m_stream.read_int(value); }
    void i64(int64_t& value) { m_stream.read_int64(value); }
    void u64(uint64_t& value)
    {
        int64_t stored = static_cast<int64_t>(value);
        m_stream.read_int64(stored);
        value = static_cast<uint64_t>(stored);
    }
    void u32(uint32_t& value) { m_stream.read_uint(value); }
    void f32(float& value) { m_stream.read_float(value); }
    void u8(uint8_t& value) { m_stream.read_uint8(value); }
    void string(EngineString& value) { m_stream.read_string(value); }
    [[nodiscard]] bool is_ok() const { return m_stream.is_ok(); }
    void boolean(bool& value) { m_stream.read_bool(value); }
    [[nodiscard]] FileStreamBase& stream() { return m_stream; }

private:
    FileStreamBase& m_stream;
};

}  // namespace zyn::core
