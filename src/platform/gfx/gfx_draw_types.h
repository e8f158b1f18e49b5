#pragma once
// The records of drawing: vertex layouts, primitive kinds and stream
// frequencies. The numbers are the original device's, so a call record
// reads the same on every backend.

#include <cstdint>

namespace zyn::platform {

enum class VertexElementType : uint8_t {
    float1 = 0,
    float2 = 1,
    float3 = 2,
    float4 = 3,
    color = 4,  // packed ARGB, read as four normalised bytes
    unused = 17,
};

enum class VertexElementUsage : uint8_t {
    position = 0,
    blend_weight = 1,
    blend_indices = 2,
    normal = 3,
    texcoord = 5,
    tangent = 6,
    binormal = 7,
    color = 10,
};

// One element of a vertex layout. A layout is a list of them; each stream's
// elements give the offsets within that stream's vertex.
struct VertexElement {
    uint16_t stream = 0;
    uint16_t offset = 0;  // bytes from the start of the vertex
    VertexElementType type = VertexElementType::float3;
    uint8_t method = 0;  // always the default method here
    VertexElementUsage usage = VertexElementUsage::position;
    uint8_t usage_index = 0;
    bool operator==(const VertexElement&) const = default;
};

// Bytes an element of the type takes.
constexpr uint32_t vertex_element_size(VertexElementType type)
{
    switch (type) {
    case VertexElementType::float1:
        return 4;
    case VertexElementType::float2:
        return 8;
    case VertexElementType::float3:
        return 12;
    case VertexElementType::float4:
        return 16;
    case VertexElementType::color:
        return 4;
    case VertexElementType::unused:
        return 0;
    }
    return 0;
}

enum class PrimitiveType : uint32_t {
    point_list = 1,
    line_list = 2,
    line_strip = 3,
    triangle_list = 4,
    triangle_strip = 5,
    triangle_fan = 6,
};

// Vertices a draw of `count` primitives of the type reads.
constexpr uint32_t primitive_vertex_count(PrimitiveType type, uint32_t count)
{
    switch (type) {
    case PrimitiveType::point_list:
        return count;
    case PrimitiveType::line_list:
        return count * 2;
    case PrimitiveType::line_strip:
        return count + 1;
    case PrimitiveType::triangle_list:
        return count * 3;
    case PrimitiveType::triangle_strip:
    case PrimitiveType::triangle_fan:
        return count + 2;
    }
    return 0;
}

// Stream frequencies for instanced drawing: stream 0 gives the geometry
// `count` times, stream 1 one record per instance.
constexpr uint32_t kStreamIndexedData = 1u << 30;
constexpr uint32_t kStreamInstanceData = 2u << 30;

}  // namespace zyn::platform
