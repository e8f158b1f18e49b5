#pragma once
// BinaryFileReader: reads a whole file into memory at open and hands out
// little-endian values from there (layout in binary_file_writer.h). A read
// past the end of the data is a clean failure: the value read is zero (a
// string or stream comes back empty), the read position moves to the end,
// is_ok turns false and stays false until the next open, and one log line
// names the file and the position. Callers check is_ok after their last field.

#include "core/files/file_stream.h"

namespace zyn::core {

class BinaryFileReader : public FileStreamBase {
public:
    BinaryFileReader() = default;

    void read_stream(FileStreamBase& target) override;
    void read_float(float& value) override;
    void read_bool(bool& value) override;
    void read_uint64(uint64_t& value) override;
    void read_int64(int64_t& value) override;
    void read_uint(uint32_t& value) override;
    void read_int(int32_t& value) override;
    void read_uint8(uint8_t& value) override;
    void read_string(EngineString& value) override;

    // Reads the whole file; the read position is kept (rewind a reused reader).
    [[nodiscard]] bool open(const EngineString& path) override;

protected:
    // Sets the failed flag; logs only the first overrun since open.
    void report_read_past_end(int64_t position, int64_t wanted);

    bool m_read_past_end = false;

private:
    // The next `width` bytes as a little-endian value; 0 past the end.
    uint64_t take(int32_t width);
    // The next `count` bytes, or null (past the end or a negative count).
    const char* take_bytes(int32_t count);
};

}  // namespace zyn::core
