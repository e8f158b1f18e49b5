/*
 * Decodes little-endian values straight from an open file. The fixed-width reads go through take,
 * which gets its bytes from read_bytes; read_string reads its count with read_int and then calls
 * read_bytes piece by piece. So read_bytes is the one place that moves the position and reports
 * failures.
 */
#include "core/files/direct_file_reader.h"

#include <cstring>

#include "core/files/little_endian.h"

namespace zyn::core {

bool DirectFileReader::open(const EngineString& path)
{
    // A reader may be opened again without a close; the earlier handle is released here.
    if (m_file)
        std::fclose(m_file);
    m_file = open_file(path, "rb");
    m_failed = m_file == nullptr;
    m_read_past_end = false;
    m_position = 0;
    return m_file != nullptr;
}

bool DirectFileReader::close()
{
    if (m_file)
        std::fclose(m_file);
    // Cleared so that neither the destructor nor a later open closes the same handle twice.
    m_file = nullptr;
    m_failed = true;
    return true;
}

// End-of-file is set only by a read that came up short: after exactly the last byte is read this
// is still false.
bool DirectFileReader::at_end() const { return !m_file || std::feof(m_file); }

bool DirectFileReader::read_bytes(void* out, int32_t count)
{
    // A negative count must not reach the cast, which would turn -1 into a huge size; it counts as
    // a failed read of 0 bytes.
    const size_t got = m_file && count >= 0 ? std::fread(out, 1, static_cast<size_t>(count), m_file) : 0;
    if (m_file && count >= 0 && got == static_cast<size_t>(count)) {
        m_position += count;
        return true;
    }
    // Reported before the position moves, so the failure carries the offset where the read began.
    // If 2 of 4 bytes arrive, the position then advances by 2.
    report_read_past_end(m_position, count);
    m_position += static_cast<int64_t>(got);
    return false;
}

uint64_t DirectFileReader::take(int32_t width)
{
    // Width may be at most 8. After a short read the partly filled array is ignored and the value
    // is 0.
    uint8_t bytes[8];
    return read_bytes(bytes, width) ? load_le(bytes, width) : 0;
}

void DirectFileReader::read_float(float& value) { value = float_from_bits(static_cast<uint32_t>(take(4))); }
void DirectFileReader::read_bool(bool& value) { value = take(1) != 0; }
void DirectFileReader::read_uint64(uint64_t& value) { value = take(8); }
void DirectFileReader::read_int64(int64_t& value) { value = static_cast<int64_t>(take(8)); }
void DirectFileReader::read_uint(uint32_t& value) { value = static_cast<uint32_t>(take(4)); }
void DirectFileReader::read_int(int32_t& value) { value = static_cast<int32_t>(static_cast<uint32_t>(take(4))); }
void DirectFileReader::read_uint8(uint8_t& value) { value = static_cast<uint8_t>(take(1)); }

void DirectFileReader::read_string(EngineString& value)
{
    // A count that cannot be read comes back as 0 and leaves the text empty.
    int32_t count = 0;
    read_int(count);
    value.clear();
    value.set_read_pos(0);
    if (count <= 0) {
        // The null target is never written, since read_bytes skips fread for a negative count.
        if (count < 0)
            read_bytes(nullptr, count);  // reports the corrupt count
        return;
    }
    // Read in pieces so that a corrupt count cannot ask for gigabytes at once;
    // the file running out ends the read as a failure.
    char piece[4096];
    bool zero_seen = false;
    for (int32_t left = count; left > 0;) {
        // A count of 5000 is read as 4096 bytes and then 904.
        const int32_t n = left < static_cast<int32_t>(sizeof piece) ? left : static_cast<int32_t>(sizeof piece);
        if (!read_bytes(piece, n)) {
            value.clear();
            return;
        }
        // Bytes after the first zero are still read but not kept, so the next value starts at the
        // right place: count 5 with "ab", a zero and "cd" keeps "ab" and moves on by 5.
        if (!zero_seen) {
            const void* zero = std::memchr(piece, 0, static_cast<size_t>(n));
            const int32_t keep = zero ? static_cast<int32_t>(static_cast<const char*>(zero) - piece) : n;
            value.append_bytes(piece, keep);
            zero_seen = zero != nullptr;
        }
        left -= n;
    }
}

}  // namespace zyn::core
