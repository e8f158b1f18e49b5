/*
 * Encodes integers, flag arrays and strings into a caller's buffer, low byte first, and decodes
 * requests the same way. Every write ends in raw(), the one place that checks the buffer's bound,
 * so the other writers need no checks of their own. On the reading side every byte comes from
 * byte(), which keeps counting past the end, so a caller can read several fields and ask
 * past_end() once.
 */
#include "network/query/ogp_wire.h"

#include <cstring>

namespace zyn::network {
namespace {

constexpr uint8_t kOgpMoreFlagBytes = 0x80;
constexpr uint8_t kOgpVarUintWord = 254;
constexpr uint8_t kOgpVarUintLong = 255;
constexpr uint8_t kOgpVarSintWord = 0x80;
constexpr uint8_t kOgpVarSintLong = 0x81;
constexpr char kOgpUnsendableCharacter = '?';

// The next code point of UTF-8 text; a broken sequence counts as one
// unsendable character.
uint32_t ogp_next_code_point(std::string_view text, size_t& i)
{
    const auto lead = static_cast<uint8_t>(text[i++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    uint32_t point = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        point = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        point = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        point = lead & 0x07u;
    } else {
        // 0xFFFD lies above 0xFF, so string() turns it into the unsendable character.
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed and starts the next character: 0xC3 0x41
        // gives '?' and then 'A'.
        if (i >= text.size() || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        point = point << 6 | (static_cast<uint8_t>(text[i++]) & 0x3Fu);
    }
    return point;
}

}  // namespace

void OgpWriter::raw(const void* bytes, size_t count)
{
    if (m_full)
        return;
    const auto room = static_cast<size_t>(m_end - m_cursor);
    if (count > room) {
        std::memcpy(m_cursor, bytes, room);
        m_cursor = m_end;
        m_full = true;
        return;
    }
    std::memcpy(m_cursor, bytes, count);
    m_cursor += count;
}

void OgpWriter::u16(uint16_t value)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    raw(bytes, sizeof bytes);
}

void OgpWriter::u32(uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    raw(bytes, sizeof bytes);
}

void OgpWriter::var_uint(uint32_t value)
{
    // 254 and 255 are markers, so one byte holds 0 to 253. 300 goes out as 254, 0x2C, 0x01, while
    // 65535 already takes the long form.
    if (value < kOgpVarUintWord) {
        byte(static_cast<uint8_t>(value));
    } else if (value < 0xFFFF) {
        byte(kOgpVarUintWord);
        u16(static_cast<uint16_t>(value));
    } else {
        byte(kOgpVarUintLong);
        u32(value);
    }
}

void OgpWriter::var_sint(int32_t value)
{
    // As bytes, -128 and -127 would equal the two markers, so the short form starts at -126. 200
    // goes out as 0x80, 0xC8, 0x00.
    if (value >= -126 && value <= 127) {
        byte(static_cast<uint8_t>(value));
    } else if (value >= -32767 && value <= 32767) {
        byte(kOgpVarSintWord);
        u16(static_cast<uint16_t>(value));
    } else {
        byte(kOgpVarSintLong);
        u32(static_cast<uint32_t>(value));
    }
}

void OgpWriter::flag_bytes(const uint8_t* bytes, int count)
{
    // Trailing empty bytes are dropped, but the first is always sent: {0x1F, 0x00} becomes 0x1F
    // alone, and {0x00, 0x01} becomes 0x80, 0x01.
    int used = count;
    while (used > 1 && (bytes[used - 1] & 0x7F) == 0)
        --used;
    for (int i = 0; i < used; ++i) {
        auto out = static_cast<uint8_t>(bytes[i] & 0x7F);
        if (i + 1 < used)
            out |= kOgpMoreFlagBytes;
        byte(out);
    }
}

void OgpWriter::string(std::string_view utf8_text, bool utf8)
{
    if (utf8) {
        raw(utf8_text.data(), utf8_text.size());
    } else {
        for (size_t i = 0; i < utf8_text.size() && !m_full;) {
            const uint32_t point = ogp_next_code_point(utf8_text, i);
            byte(point > 0xFF ? static_cast<uint8_t>(kOgpUnsendableCharacter) : static_cast<uint8_t>(point));
        }
    }
    byte(0);
}

uint8_t OgpReader::byte()
{
    const size_t at = m_offset++;
    return at < m_bytes.size() ? m_bytes[at] : 0;
}

uint16_t OgpReader::u16()
{
    // The low byte is read in its own statement because C++ does not fix the order in which the
    // operands of | are evaluated.
    const uint8_t low = byte();
    return static_cast<uint16_t>(low | byte() << 8);
}

uint32_t OgpReader::u32()
{
    const uint32_t low = u16();
    return low | static_cast<uint32_t>(u16()) << 16;
}

void OgpReader::read_flag_bytes(uint8_t* out, int count)
{
    // Bytes beyond the field's size are skipped; the ones it lacks stay zero.
    for (int i = 0;; ++i) {
        const uint8_t value = byte();
        if (i < count)
            out[i] = static_cast<uint8_t>(value & 0x7F);
        if ((value & kOgpMoreFlagBytes) == 0 || past_end())
            return;
    }
}

}  // namespace zyn::network
