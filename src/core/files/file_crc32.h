#pragma once
// CRC-32 of a whole file or of bytes in memory: the standard IEEE 802.3 CRC
// (reflected polynomial 0xEDB88320, initial value all ones, final complement;
// zlib's crc32). Sites use it to tell whether a scene-object file or a
// site's text changed.

#include <cstddef>
#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::core {

// 0 when the file cannot be opened; when a read fails part-way, the CRC of
// the bytes read before it.
[[nodiscard]] uint32_t file_crc32(const EngineString& path);
// The CRC-32 of `size` bytes in memory (0 bytes give 0).
[[nodiscard]] uint32_t bytes_crc32(const void* data, size_t size);

}  // namespace zyn::core
