#pragma once
// EffectStateManager: receives what the main effect's passes send to the
// device. Shaders and sampler-stage textures reach the device only when
// they differ from the current ones; render and sampler states are dropped,
// because the renderer sets those itself through its state blocks. At the
// start of every frame the renderer forgets the current ones, so that the
// first setting of each in a frame always reaches the device.

#include <array>
#include <cstdint>

#include "platform/gfx/effect.h"

namespace zyn::platform {
class GraphicsDevice;
}

namespace zyn::resources {

class EffectStateManager final : public platform::EffectStateManager {
public:
    // Stages 0-15 are cached; the vertex-texture stages above pass through.
    static constexpr uint32_t kCachedStages = 16;

    explicit EffectStateManager(platform::GraphicsDevice* device) : m_device(device) {}

    platform::GfxResult set_texture(uint32_t stage, platform::TextureId texture) override;
    [[nodiscard]] bool change_vertex_shader(platform::EffectShaderId shader) override;
    [[nodiscard]] bool change_pixel_shader(platform::EffectShaderId shader) override;
    platform::GfxResult set_render_state(platform::RenderState, uint32_t) override { return platform::GfxResult::ok; }
    platform::GfxResult set_sampler_state(uint32_t, platform::SamplerState, uint32_t) override
    {
        return platform::GfxResult::ok;
    }

    // Forgets the current shaders and textures (start of a frame).
    void forget_current();
    [[nodiscard]] int64_t textures_sent() const { return m_textures_sent; }
    [[nodiscard]] int64_t textures_filtered() const { return m_textures_filtered; }
    [[nodiscard]] platform::GraphicsDevice* device() const { return m_device; }

private:
    platform::GraphicsDevice* m_device;
    platform::EffectShaderId m_vertex_shader = 0;
    platform::EffectShaderId m_pixel_shader = 0;
    std::array<platform::TextureId, kCachedStages> m_textures{};
    int64_t m_textures_sent = 0;
    int64_t m_textures_filtered = 0;
};

// The device's state manager: made for the device at the first load of the
// main effect on it, given to the effect at every load, let go with the
// effect. Null while none.
[[nodiscard]] EffectStateManager* effect_state_manager();
EffectStateManager& effect_state_manager_for(platform::GraphicsDevice& device);
void release_effect_state_manager();

}  // namespace zyn::resources
