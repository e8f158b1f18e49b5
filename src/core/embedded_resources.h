#pragma once
// The texts the program carries inside itself (the Lua chunks), by resource
// number; the build writes the table from the files it names.

#include <cstddef>
#include <cstdint>

namespace zyn::core {

struct EmbeddedResource {
    int32_t number;
    const unsigned char* bytes;
    size_t size;
};

extern const EmbeddedResource kEmbeddedResources[];
extern const int kEmbeddedResourceCount;

}  // namespace zyn::core
