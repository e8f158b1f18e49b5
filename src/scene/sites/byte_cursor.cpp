/*
 * Every read goes through take(), which alone moves the position, so the bounds test sits in one
 * place and a failed read yields zero.
 */
#include "scene/sites/byte_cursor.h"

#include "core/files/little_endian.h"
#include "core/text/engine_string.h"

namespace zyn::scene {

const uint8_t* ByteCursor::take(size_t count)
{
    if (!ok())
        return nullptr;
    // Compared with what remains, not as position plus count, which could wrap; a refused take
    // leaves the position at the item's start.
    if (count > remaining()) {
        fail("unexpected end of data");
        return nullptr;
    }
    const uint8_t* bytes = m_data + m_position;
    m_position += count;
    return bytes;
}

int32_t ByteCursor::read_int() { return static_cast<int32_t>(read_uint()); }

uint32_t ByteCursor::read_uint()
{
    const uint8_t* bytes = take(4);
    return bytes ? static_cast<uint32_t>(core::load_le(bytes, 4)) : 0u;
}

float ByteCursor::read_float() { return core::float_from_bits(read_uint()); }

uint8_t ByteCursor::read_byte()
{
    const uint8_t* bytes = take(1);
    return bytes ? *bytes : uint8_t{0};
}

void ByteCursor::read_string(core::EngineString& value)
{
    // Cleared first, so a failed read leaves no earlier text behind.
    value.clear();
    const int32_t count = read_int();
    if (!expect_items(count, 1, "string longer than the data"))
        return;
    if (const uint8_t* bytes = take(static_cast<size_t>(count)))
        value.append_bytes(reinterpret_cast<const char*>(bytes), count);
}

bool ByteCursor::expect_items(int64_t count, size_t item_size, const char* what)
{
    if (!ok())
        return false;
    // Dividing avoids an overflowing product: with 100 bytes left and 72-byte items, 100 / 72
    // gives 1, so a count of 2 fails.
    if (count < 0 || (item_size > 0 && static_cast<uint64_t>(count) > remaining() / item_size)) {
        fail(what);
        return false;
    }
    return true;
}

void ByteCursor::fail(const char* what)
{
    if (m_failure)
        return;
    m_failure = what;
    m_failure_position = m_position;
}

}  // namespace zyn::scene
