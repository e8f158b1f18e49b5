#pragma once
// BinaryFileWriter: collects little-endian values in memory and writes them
// to the file on flush and close (never by itself). Writes made while no file
// is open still collect. The binary encoding, shared with BinaryFileReader,
// DirectFileReader and ChecksumFileWriter (no padding, no alignment):
//   float            4 bytes, IEEE single
//   bool, uint8      1 byte (a bool is 0 or 1)
//   int32, uint32    4 bytes
//   int64, uint64    8 bytes
//   string           int32 byte count, then the bytes (no terminator)
//   stream copy      int32 byte count, then the bytes

#include "core/files/file_stream.h"

namespace zyn::core {

class BinaryFileWriter : public FileStreamBase {
public:
    BinaryFileWriter() = default;

    // The source's bytes from its read position; the source is not advanced.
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

    // Creates or truncates the file ("wb"); the buffer and what was flushed are kept.
    [[nodiscard]] bool open(const EngineString& path) override;
    bool close() override { return close_writer(); }
    bool flush() override { return flush_buffer(); }

protected:
    // Where the encoded bytes go: the buffer here, the file in ChecksumFileWriter.
    virtual void put_bytes(const char* bytes, int32_t count);

private:
    void put_value(uint64_t value, int32_t width);
};

}  // namespace zyn::core
