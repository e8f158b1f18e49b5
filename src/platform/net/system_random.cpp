/*
 * Fills a buffer from the kernel's random source.
 */
#include "platform/net/system_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace zyn::platform {

bool fill_system_random(void* buffer, size_t byte_count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    while (byte_count > 0) {
        // May deliver fewer bytes than asked or be interrupted by a signal, so the loop asks again
        // for the rest.
        const ssize_t got = getrandom(out, byte_count, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out += got;
        byte_count -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace zyn::platform
