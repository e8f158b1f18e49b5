#pragma once
// TextFileWriter: collects values as text tokens, each followed by exactly
// one blank, and writes them on flush and close (or after every value when
// auto_flush is set). Forms, all in the "C" locale:
//   float    printf "%f" (six decimals)       bool    "1" or "0"
//   int32    signed decimal                   uint32  printed as signed 32-bit
//   int64    signed decimal                   uint64  unsigned decimal
//   uint8    decimal 0-255                    string  its characters, unquoted
//   stream   the byte count, a blank, the bytes from the source's read position
// Line feeds inside written strings reach the file as CR LF.

#include "core/files/file_stream.h"

namespace zyn::core {

class TextFileWriter : public FileStreamBase {
public:
    TextFileWriter();

    void write_stream(const FileStreamBase& source) override;
    void write_float(float value) override;
    void write_bool(bool value) override;
    void write_uint64(uint64_t value) override;
    void write_int64(int64_t value) override;
    void write_uint(uint32_t value) override;
    void write_int(int32_t value) override;
    void write_uint8(uint8_t value) override;
    void write_cstr(const char* text) override;
    void write_token(const EngineString& text) override;

    // Creates or truncates the file, so that open_or_fail opens a text writer too.
    [[nodiscard]] bool open(const EngineString& path) override { return open(path, false); }
    // Opens for writing; with `append` written text goes after the file's content.
    [[nodiscard]] virtual bool open(const EngineString& path, bool append);
    bool close() override { return close_writer(); }
    bool flush() override { return flush_buffer(); }

private:
    // Appends the token and its blank, then flushes when auto_flush is set.
    void put_token(const char* text, int32_t length);
};

}  // namespace zyn::core
