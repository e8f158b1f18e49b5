/*
 * Sends encoded bytes to the file at once and sums only those that fwrite accepted, so the sum
 * still fits after a short write.
 */
#include "core/files/checksum_file_writer.h"

namespace zyn::core {

void ChecksumFileWriter::put_bytes(const char* bytes, int32_t count)
{
    if (!m_writing || count <= 0)
        return;
    const size_t written = std::fwrite(bytes, 1, static_cast<size_t>(count), m_file);
    // The cast makes byte 0xFF add 255, not -1, where char is signed.
    for (size_t i = 0; i < written; ++i)
        m_byte_sum += static_cast<uint8_t>(bytes[i]);
    if (written != static_cast<size_t>(count))
        report_write_failure("write");
}

}  // namespace zyn::core
