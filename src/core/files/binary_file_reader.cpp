/*
 * Decodes fields from the file held in the stream's buffer. Each read passes through take_bytes,
 * which checks the bounds and advances the read position; numbers reach it through take, while
 * strings and streams first read a 4-byte count.
 */
#include "core/files/binary_file_reader.h"

#include "core/files/little_endian.h"
#include "core/log/log.h"

namespace zyn::core {

bool BinaryFileReader::open(const EngineString& path)
{
    m_read_past_end = false;
    return load_whole_file(path, false);
}

void BinaryFileReader::report_read_past_end(int64_t position, int64_t wanted)
{
    // The flag is tested before it is set, so later overruns still mark the failure but log
    // nothing.
    if (!m_read_past_end)
        log_warning("Unexpected end of file %s: %lld bytes wanted at byte %lld", m_path.c_str(),
                    static_cast<long long>(wanted), static_cast<long long>(position));
    m_read_past_end = true;
    m_failed = true;
}

const char* BinaryFileReader::take_bytes(int32_t count)
{
    const int32_t pos = m_buffer.get_read_pos();
    const int32_t length = m_buffer.get_length();
    // Comparing with length - pos avoids the overflow that pos + count could cause with a huge
    // count from the file. With length 10 and pos 8, a count of 2 passes and 3 fails.
    if (count < 0 || pos < 0 || pos > length || count > length - pos) {
        report_read_past_end(pos, count);
        // Moving to the end makes later fields fail as well, instead of being decoded from the
        // wrong place.
        m_buffer.set_read_pos(length);
        return nullptr;
    }
    m_buffer.set_read_pos(pos + count);
    return m_buffer.c_str() + pos;
}

uint64_t BinaryFileReader::take(int32_t width)
{
    const char* bytes = take_bytes(width);
    return bytes ? load_le(reinterpret_cast<const uint8_t*>(bytes), width) : 0;
}

void BinaryFileReader::read_float(float& value) { value = float_from_bits(static_cast<uint32_t>(take(4))); }
void BinaryFileReader::read_bool(bool& value) { value = take(1) != 0; }
void BinaryFileReader::read_uint64(uint64_t& value) { value = take(8); }
void BinaryFileReader::read_int64(int64_t& value) { value = static_cast<int64_t>(take(8)); }
void BinaryFileReader::read_uint(uint32_t& value) { value = static_cast<uint32_t>(take(4)); }
void BinaryFileReader::read_int(int32_t& value) { value = static_cast<int32_t>(static_cast<uint32_t>(take(4))); }
void BinaryFileReader::read_uint8(uint8_t& value) { value = static_cast<uint8_t>(take(1)); }

void BinaryFileReader::read_string(EngineString& value)
{
    int32_t count = 0;
    read_int(count);
    value.clear();
    value.set_read_pos(0);
    // A count of 0 is a valid empty string, and a count that could not be read also arrives here
    // as 0.
    if (const char* bytes = take_bytes(count))
        value.append_bytes(bytes, count);
}

void BinaryFileReader::read_stream(FileStreamBase& target)
{
    int32_t count = 0;
    read_int(count);
    target.clear_buffer();
    if (const char* bytes = take_bytes(count))
        target.get_buffer().append_bytes(bytes, count);
}

}  // namespace zyn::core
