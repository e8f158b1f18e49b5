/*
 * A linear scan for a byte-exact match: the length test comes first, so memcmp stays within both
 * texts, and the first of equal entries wins.
 */
#include "core/text/find_string.h"

#include <cstring>

namespace zyn::core {

int32_t find_string_in_vector(const std::vector<EngineString>& strings, const EngineString& text)
{
    for (size_t i = 0; i < strings.size(); ++i) {
        const EngineString& entry = strings[i];
        if (entry.get_length() == text.get_length() &&
            std::memcmp(entry.c_str(), text.c_str(), static_cast<size_t>(text.get_length())) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace zyn::core
