#pragma once
// ChecksumFileWriter: the binary encoding of BinaryFileWriter written straight
// to the file, summing every byte written (length prefixes included) so that
// the savegame writer can store a checksum. Writes while no file is open are
// dropped. A failed write is logged once and turns is_ok false; close then
// returns false.

#include "core/files/binary_file_writer.h"

namespace zyn::core {

class ChecksumFileWriter : public BinaryFileWriter {
public:
    ChecksumFileWriter() = default;

    void write_stream(const FileStreamBase& source) override {}
    bool flush() override { return true; }

    // The owner sets it to 0 before the first write and reads it after the last.
    void set_byte_sum(uint64_t sum) { m_byte_sum = sum; }
    [[nodiscard]] uint64_t get_byte_sum() const { return m_byte_sum; }

protected:
    void put_bytes(const char* bytes, int32_t count) override;

private:
    uint64_t m_byte_sum = 0;  // sum of the values (0-255) of the bytes written to the file
};

}  // namespace zyn::core
