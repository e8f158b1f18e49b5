#pragma once
// TextFileReader: the module text reader. Reads the whole file at open and
// hands out blank-separated tokens converted to values (forms in
// text_file_writer.h). Every read first skips bytes below 33; running out of
// text there ends the program with "Unexpected End of File while reading
// file: <path>", which is how the module loaders stop at a short file.
// A token that starts with a double quote runs to the next double quote (the
// quotes are dropped); any other token runs to the next byte of 32 or less.
// The CR of every CR LF pair is dropped at open.

#include "core/files/file_stream.h"

namespace zyn::core {

class TextFileReader : public FileStreamBase {
public:
    TextFileReader() = default;

    // A count token, one separating byte, then that many bytes taken as they are.
    void read_stream(FileStreamBase& target) override;
    void read_float(float& value) override;  // strtod in the "C" locale, narrowed
    void read_bool(bool& value) override;    // "true"/"false" in any case, else strtol != 0
    void read_uint64(uint64_t& value) override;
    void read_int64(int64_t& value) override;
    void read_uint(uint32_t& value) override;  // parse_decimal_int, taken as unsigned
    void read_int(int32_t& value) override;    // parse_decimal_int
    void read_uint8(uint8_t& value) override;  // parse_decimal_int, low 8 bits
    void read_string(EngineString& value) override;

    // Reads the whole file; the read position is kept (rewind a reused reader).
    [[nodiscard]] bool open(const EngineString& path) override;

private:
    struct Token {
        const char* text;
        int32_t length;
    };
    // Skips to the next token and reads it; fatal when the text runs out first.
    Token next_token();
};

}  // namespace zyn::core
