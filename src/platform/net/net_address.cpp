/*
 * Turns dotted IPv4 text into a host-order number, and an address with its port back into text.
 */
#include "platform/net/net_address.h"

#include <cstdio>

namespace zyn::platform {

bool parse_ipv4(const char* text, uint32_t& ipv4)
{
    if (!text)
        return false;
    uint32_t value = 0;
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (*p != '.')
                return false;
            ++p;
        }
        if (*p < '0' || *p > '9')
            return false;
        uint32_t number = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            number = number * 10 + static_cast<uint32_t>(*p - '0');
            // Checked at each digit, so number cannot overflow. 001 passes as 1, but 0001 fails.
            if (++digits > 3 || number > 255)
                return false;
            ++p;
        }
        value = (value << 8) | number;
    }
    if (*p != '\0')
        return false;
    ipv4 = value;
    return true;
}

void format_net_address(const NetAddress& address, char* text)
{
    std::snprintf(text, kNetAddressTextSize, "%u.%u.%u.%u:%u", address.ipv4 >> 24, (address.ipv4 >> 16) & 0xFF,
                  (address.ipv4 >> 8) & 0xFF, address.ipv4 & 0xFF, static_cast<unsigned>(address.port));
}

}  // namespace zyn::platform
