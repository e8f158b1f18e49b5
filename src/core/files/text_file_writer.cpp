#include "core/files/text_file_writer.h"

#include <charconv>
#include <cstring>

namespace zyn::core {

namespace {

// Large enough for any float in "%f" form: 39 integer digits, sign, point, 6 decimals.
constexpr int32_t kNumberBufferSize = 64;

template <typename T>
int32_t print_integer(T value, char (&out)[kNumberBufferSize])
{
    return static_cast<int32_t>(std::to_chars(out, out + kNumberBufferSize, value).ptr - out);
}

}  // namespace

TextFileWriter::TextFileWriter() { m_text_mode = true; }

bool TextFileWriter::open(const EngineString& path, bool append)
{
    return open_for_writing(path, append ? "ab" : "wb");
}

void TextFileWriter::put_token(const char* text, int32_t length)
{
    m_buffer.append_bytes(text, length);
    m_buffer.append_char(' ');
    if (m_auto_flush)
        flush();
}

void TextFileWriter::write_float(float value)
{
    // to_chars with a precision is printf's "%.6f" in the "C" locale; the
    // float widens exactly to the double that printf would receive.
    char text[kNumberBufferSize];
    const auto result = std::to_chars(text, text + kNumberBufferSize, value, std::chars_format::fixed, 6);
    put_token(text, static_cast<int32_t>(result.ptr - text));
}

void TextFileWriter::write_bool(bool value) { put_token(value ? "1" : "0", 1); }

void TextFileWriter::write_uint64(uint64_t value)
{
    char text[kNumberBufferSize];
    put_token(text, print_integer(value, text));
}

void TextFileWriter::write_int64(int64_t value)
{
    char text[kNumberBufferSize];
    put_token(text, print_integer(value, text));
}

void TextFileWriter::write_uint(uint32_t value)
{
    write_int(static_cast<int32_t>(value));  // the file format prints it signed: 4294967295 is "-1"
}

void TextFileWriter::write_int(int32_t value)
{
    char text[kNumberBufferSize];
    put_token(text, print_integer(value, text));
}

void TextFileWriter::write_uint8(uint8_t value) { write_int(value); }

void TextFileWriter::write_cstr(const char* text) { put_token(text, static_cast<int32_t>(std::strlen(text))); }

void TextFileWriter::write_token(const EngineString& text) { put_token(text.c_str(), text.get_length()); }

void TextFileWriter::write_stream(const FileStreamBase& source)
{
    const EngineString& bytes = source.get_buffer();
    const int32_t from = bytes.get_read_pos();
    const int32_t count = from >= 0 && from < bytes.get_length() ? bytes.get_length() - from : 0;
    const bool auto_flush = m_auto_flush;
    m_auto_flush = false;  // one flush for the whole copy
    write_int(count);
    put_token(count > 0 ? bytes.c_str() + from : "", count);
    m_auto_flush = auto_flush;
    if (m_auto_flush)
        flush();
}

}  // namespace zyn::core
