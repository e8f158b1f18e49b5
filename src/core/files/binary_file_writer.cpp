/*
 * Encodes fields into the stream's buffer in the form BinaryFileReader decodes. Numbers pass
 * through put_value as little-endian bytes; strings and streams are a 4-byte count followed by
 * their bytes.
 */
#include "core/files/binary_file_writer.h"

#include <cstring>

#include "core/files/little_endian.h"

namespace zyn::core {

bool BinaryFileWriter::open(const EngineString& path) { return open_for_writing(path, "wb"); }

void BinaryFileWriter::put_bytes(const char* bytes, int32_t count) { m_buffer.append_bytes(bytes, count); }

void BinaryFileWriter::put_value(uint64_t value, int32_t width)
{
    // Sized for the widest field; width must not exceed 8. Only width bytes are stored and
    // appended, so 258 with width 4 becomes 02 01 00 00.
    uint8_t bytes[8];
    store_le(bytes, value, width);
    put_bytes(reinterpret_cast<const char*>(bytes), width);
}

void BinaryFileWriter::write_float(float value) { put_value(float_bits(value), 4); }
void BinaryFileWriter::write_bool(bool value) { put_value(value ? 1 : 0, 1); }
void BinaryFileWriter::write_uint64(uint64_t value) { put_value(value, 8); }
void BinaryFileWriter::write_int64(int64_t value) { put_value(static_cast<uint64_t>(value), 8); }
void BinaryFileWriter::write_uint(uint32_t value) { put_value(value, 4); }
void BinaryFileWriter::write_int(int32_t value) { put_value(static_cast<uint32_t>(value), 4); }
void BinaryFileWriter::write_uint8(uint8_t value) { put_value(value, 1); }

void BinaryFileWriter::write_cstr(const char* text)
{
    // The count leaves out the terminating null, so "abc" takes 4 + 3 bytes.
    const int32_t count = static_cast<int32_t>(std::strlen(text));
    write_int(count);
    put_bytes(text, count);
}

void BinaryFileWriter::write_token(const EngineString& text)
{
    write_int(text.get_length());
    put_bytes(text.c_str(), text.get_length());
}

void BinaryFileWriter::write_stream(const FileStreamBase& source)
{
    const EngineString& bytes = source.get_buffer();
    const int32_t from = bytes.get_read_pos();
    // Only the unread part is written: 10 bytes with the read position at 4 give a count of 6. A
    // position outside the data writes a count of 0, which read_stream turns into an empty target.
    const int32_t count = from >= 0 && from < bytes.get_length() ? bytes.get_length() - from : 0;
    write_int(count);
    if (count > 0)
        put_bytes(bytes.c_str() + from, count);
}

}  // namespace zyn::core
