#pragma once
// A configuration of extreme numbers (every buffer size and instance count
// at 2^31 - 1) and what the renderer must make of it on any device: buffers
// of at most 64 MiB, each bounded key named in one warning. Shared by the
// headless and the OpenGL device's tests.

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "config/rendering_settings.h"
#include "resources/meshes/vertex_layouts.h"
#include "resources/renderer/renderer.h"

namespace zyn::resources {

struct BoundedKey {
    const char* key;
    int32_t bound;  // elements
};

// 64 MiB over the element: vertices of each kind's stride (40, 64, 68, 92,
// 64 bytes), 16-bit indices, 48-byte instance records.
inline const BoundedKey kExtremeBufferKeys[] = {
    {"iVertexBufferSizeRegularStatic", 1677721},
    {"iVertexBufferSizeRegularDynamic", 1677721},
    {"iVertexBufferSizeNormalMapStatic", 1048576},
    {"iVertexBufferSizeNormalMapDynamic", 1048576},
    {"iVertexBufferSizeSkinningStatic", 986895},
    {"iVertexBufferSizeSkinningDynamic", 986895},
    {"iVertexBufferSizeNormalMapSkinningStatic", 729444},
    {"iVertexBufferSizeNormalMapSkinningDynamic", 729444},
    {"iVertexBufferSizeSpecialStatic", 1048576},
    {"iVertexBufferSizeSpecialDynamic", 1048576},
    {"iIndexBufferSizeStatic", 33554432},
    {"iIndexBufferSizeDynamic", 33554432},
    {"iInitialNumBufferedInstances", 1398101},
    {"iMaxNumBufferedInstances", 1398101},
};

inline void set_extreme_buffer_settings()
{
    constexpr int32_t kExtreme = std::numeric_limits<int32_t>::max();
    config::settings::GraphicsSettings& g = config::settings::graphics;
    for (int32_t* value :
         {&g.iVertexBufferSizeRegularStatic, &g.iVertexBufferSizeRegularDynamic, &g.iVertexBufferSizeNormalMapStatic,
          &g.iVertexBufferSizeNormalMapDynamic, &g.iVertexBufferSizeSkinningStatic, &g.iVertexBufferSizeSkinningDynamic,
          &g.iVertexBufferSizeNormalMapSkinningStatic, &g.iVertexBufferSizeNormalMapSkinningDynamic,
          &g.iVertexBufferSizeSpecialStatic, &g.iVertexBufferSizeSpecialDynamic, &g.iIndexBufferSizeStatic,
          &g.iIndexBufferSizeDynamic, &g.iInitialNumBufferedInstances, &g.iMaxNumBufferedInstances})
        *value = kExtreme;
    g.bInstancing = true;
}

// The capacities the renderer, started on the installed device with the
// extreme settings, asks for.
inline void expect_extreme_buffers_bounded()
{
    Renderer& r = renderer();
    for (int32_t kind = 0; kind < kVertexKindCount; ++kind) {
        for (int32_t dynamic = 0; dynamic < 2; ++dynamic) {
            SCOPED_TRACE(kExtremeBufferKeys[kind * 2 + dynamic].key);
            EXPECT_EQ(r.vertex_buffer_sizes[kind][dynamic], kExtremeBufferKeys[kind * 2 + dynamic].bound);
        }
    }
    EXPECT_EQ(r.index_buffers[0].capacity, kExtremeBufferKeys[10].bound);
    EXPECT_EQ(r.index_buffers[1].capacity, kExtremeBufferKeys[11].bound);
    EXPECT_EQ(r.instance_data_capacity(), kExtremeBufferKeys[12].bound * Renderer::kInstanceRecordSize);
}

// The warning that names a bounded key.
inline std::string bounded_key_warning(const BoundedKey& bounded)
{
    return std::string("[Graphics] ") + bounded.key +
           " = 2147483647 is more than a graphics device can hold in one buffer: " + std::to_string(bounded.bound) +
           " used";
}

}  // namespace zyn::resources
