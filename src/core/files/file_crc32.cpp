#include "core/files/file_crc32.h"

#include <array>
#include <cstdio>
#include <string>

#include "platform/fs/file_system.h"

namespace zyn::core {

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;
constexpr size_t kBlockSize = 4096;

constexpr std::array<uint32_t, 256> make_table()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? (crc >> 1) ^ kPolynomial : crc >> 1;
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = make_table();

// Byte by byte through the table; `crc` is the running value before the final complement.
uint32_t update_crc(uint32_t crc, const unsigned char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        crc = kTable[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}

}  // namespace

uint32_t bytes_crc32(const void* data, size_t size)
{
    return update_crc(0xFFFFFFFFu, static_cast<const unsigned char*>(data), size) ^ 0xFFFFFFFFu;
}

uint32_t file_crc32(const EngineString& path)
{
    const std::string resolved = platform::resolve_path(path.c_str());
    if (platform::folder_exists(resolved))
        return 0;
    FILE* file = std::fopen(resolved.c_str(), "rb");
    if (!file)
        return 0;
    // The file is read front to back once; the default read-ahead suits that.
    unsigned char block[kBlockSize];
    uint32_t crc = 0xFFFFFFFFu;
    size_t count = 0;
    while ((count = std::fread(block, 1, kBlockSize, file)) > 0)
        crc = update_crc(crc, block, count);
    std::fclose(file);
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace zyn::core
