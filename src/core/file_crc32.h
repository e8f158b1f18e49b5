#pragma once
// CRC-32 of a whole file: the standard IEEE 802.3 CRC (reflected polynomial
// 0xEDB88320, initial value all ones, final complement; zlib's crc32).
// Sites use it to tell whether a scene-object file changed.

#include <cstdint>

#include "core/engine_string.h"

// 0 when the file cannot be opened; when a read fails part-way, the CRC of
// the bytes read before it.
[[nodiscard]] uint32_t file_crc32(const EngineString& path);
