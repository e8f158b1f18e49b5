#pragma once
// Writes resource-file records in the layout ResourceFileReader reads: the
// same record templates drive both, so the field order is written once. The
// engine itself only reads resource files; collision bodies write
// themselves, and the resource-file tool and the tests write whole files.

#include <cstdint>
#include <cstring>
#include <string>

#include "core/text/engine_string.h"

namespace zyn::resources {

class ResourceFileWriter {
public:
    static constexpr bool kReading = false;

    void u32(const uint32_t& value) { put(&value, 4); }
    void i32(const int32_t& value) { put(&value, 4); }
    void f32(const float& value) { put(&value, 4); }
    void u8(const uint8_t& value) { put(&value, 1); }
    void floats(const float* values, size_t count) { put(values, count * 4); }
    void string(const core::EngineString& value)
    {
        const int32_t length = value.get_length();
        i32(length);
        put(value.c_str(), static_cast<size_t>(length));
    }
    void string(const char* value) { string(core::EngineString(value)); }
    // Blocks are written field by field.
    ResourceFileWriter& block(size_t) { return *this; }
    bool count(const int32_t& value, size_t)
    {
        i32(value);
        return true;
    }
    bool count(const uint32_t& value, size_t)
    {
        u32(value);
        return true;
    }
    bool section_count(const int32_t& value, size_t)
    {
        i32(value);
        return true;
    }
    // A record that cannot be written (a body part of a kind the format has
    // no name for) stops the writing with its message; the bytes are then
    // not a whole file.
    [[nodiscard]] bool ok() const { return m_error.get_length() == 0; }
    void fail_damaged(const char*) {}
    void fail(const core::EngineString& message)
    {
        if (ok())
            m_error = message;
    }
    [[nodiscard]] const core::EngineString& error() const { return m_error; }

    [[nodiscard]] const std::string& bytes() const { return m_bytes; }

private:
    void put(const void* bytes, size_t count) { m_bytes.append(static_cast<const char*>(bytes), count); }

    std::string m_bytes;
    core::EngineString m_error;
};

}  // namespace zyn::resources
