/*
 * Reads strings, checks counts and keeps the failure state of the resource-file cursor. Every
 * failure ends in fail, which keeps the first message and moves the cursor to the end of the data.
 * Callers can therefore read several fields in a row and test ok() once afterwards.
 */
#include "resources/files/resource_file_reader.h"

namespace zyn::resources {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "resource files are read in place as little-endian");

void ResourceFileReader::string(core::EngineString& value)
{
    int32_t length = 0;
    i32(length);
    if (m_failed) {
        value.clear();
        return;
    }
    if (length < 0) {
        fail_damaged("a string with a negative length");
        value.clear();
        return;
    }
    if (!need(static_cast<size_t>(length))) {
        value.clear();
        return;
    }
    value.clear();
    value.append_bytes(reinterpret_cast<const char*>(m_data + m_pos), length);
    m_pos += static_cast<size_t>(length);
}

bool ResourceFileReader::check_count(int64_t value, size_t min_bytes)
{
    if (m_failed)
        return false;
    if (value < 0) {
        fail_damaged("a negative count");
        return false;
    }
    // Dividing avoids the overflow that value × min_bytes could have: with 100 bytes left and 32
    // per item, at most 3 items pass.
    if (min_bytes != 0 && static_cast<uint64_t>(value) > (m_size - m_pos) / min_bytes) {
        fail_damaged("a count larger than the rest of the file can hold");
        return false;
    }
    return true;
}

void ResourceFileReader::fail_damaged(const char* why)
{
    // The message is built before fail moves m_pos, so it names the byte where the reading
    // stopped.
    fail(core::EngineString::format("Resource file %s is damaged: %s (byte %zu)", m_path.c_str(), why, m_pos));
}

void ResourceFileReader::fail(const core::EngineString& message)
{
    if (m_failed)
        return;
    m_failed = true;
    m_error = message;
    m_pos = m_size;  // nothing more is read
}

}  // namespace zyn::resources
