/*
 * Picks the source tree's root at each call; an empty environment value counts as unset.
 */
#include "support/source_dir.h"

#include <cstdlib>

namespace zyn::test_support {

std::string source_dir()
{
    const char* set = std::getenv("ZYN2_SOURCE_DIR");
    return set != nullptr && *set != '\0' ? std::string(set) : std::string(ZYN2_BUILT_FROM_SOURCE_DIR);
}

}  // namespace zyn::test_support
