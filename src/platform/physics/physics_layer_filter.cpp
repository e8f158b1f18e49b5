/*
 * Keeps a symmetric table of colliding layers, one bit mask per layer; edits write both
 * directions, so a lookup reads one row.
 */
#include "platform/physics/physics_world.h"

namespace zyn::platform {

PhysicsLayerFilter::PhysicsLayerFilter()
{
    for (uint32_t& r : m_rows)
        r = 0xFFFFFFFFu;
}

void PhysicsLayerFilter::enable_collisions(uint32_t bits_a, uint32_t bits_b)
{
    for (int32_t i = 0; i < kLayerCount; ++i) {
        if (bits_a & (1u << i))
            m_rows[i] |= bits_b;
        if (bits_b & (1u << i))
            m_rows[i] |= bits_a;
    }
}

void PhysicsLayerFilter::disable_collisions(uint32_t bits_a, uint32_t bits_b)
{
    // Masks 0b01 and 0b10 clear bit 1 of row 0 and bit 0 of row 1.
    for (int32_t i = 0; i < kLayerCount; ++i) {
        if (bits_a & (1u << i))
            m_rows[i] &= ~bits_b;
        if (bits_b & (1u << i))
            m_rows[i] &= ~bits_a;
    }
}

bool PhysicsLayerFilter::collides(int32_t layer_a, int32_t layer_b) const
{
    // An out-of-range layer would index outside the rows or make the shift undefined.
    if (layer_a < 0 || layer_a >= kLayerCount || layer_b < 0 || layer_b >= kLayerCount)
        return false;
    return (m_rows[layer_a] >> layer_b) & 1u;
}

uint32_t PhysicsLayerFilter::row(int32_t layer) const { return layer >= 0 && layer < kLayerCount ? m_rows[layer] : 0u; }

}  // namespace zyn::platform
