#pragma once
// DirectFileReader: binary values read straight from the open file, nothing
// read ahead; for files read only in part. The file stays open until close
// (or destruction). Running out of file is the same clean failure as in
// BinaryFileReader: zeros, is_ok false, one log line.

#include "core/files/binary_file_reader.h"

namespace zyn::core {

class DirectFileReader : public BinaryFileReader {
public:
    DirectFileReader() = default;

    void read_stream(FileStreamBase& target) override {}
    void read_float(float& value) override;
    void read_bool(bool& value) override;
    void read_uint64(uint64_t& value) override;
    void read_int64(int64_t& value) override;
    void read_uint(uint32_t& value) override;
    void read_int(int32_t& value) override;
    void read_uint8(uint8_t& value) override;
    // A count and that many bytes; the text kept is the part before the first zero byte.
    void read_string(EngineString& value) override;

    [[nodiscard]] bool open(const EngineString& path) override;
    bool close() override;
    // No file, or the file's end-of-file flag (set by a read that ran out).
    [[nodiscard]] bool at_end() const override;

private:
    // Reads `count` bytes into `out`; false (reported) when the file ran out or is not open.
    bool read_bytes(void* out, int32_t count);
    uint64_t take(int32_t width);
    int64_t m_position = 0;  // bytes read since open, for the log line
};

}  // namespace zyn::core
