#pragma once
#include <cstddef>
#include <cstdint>

namespace zyn::platform {

// The MD5 digest (RFC 1321) of the bytes; false when the digest cannot be computed.
bool md5_digest(const void* data, size_t length, uint8_t out[16]);

}  // namespace zyn::platform
