/*
 * Filters an effect's texture and shader changes against the last ones seen. Textures are sent to
 * the device from here, whereas for shaders the caller is only told whether the change is needed.
 * One manager exists at a time, held in a function-local slot and tied to one device.
 */
#include "resources/effects/effect_state_manager.h"

#include <memory>

#include "platform/gfx/graphics_device.h"

namespace zyn::resources {

platform::GfxResult EffectStateManager::set_texture(uint32_t stage, platform::TextureId texture)
{
    if (stage < kCachedStages) {
        if (m_textures[stage] == texture) {
            ++m_textures_filtered;
            return platform::GfxResult::ok;
        }
        m_textures[stage] = texture;
    }
    // Counts stages of 16 and above too, which skip the cache and are sent each time.
    ++m_textures_sent;
    return m_device->set_texture(stage, texture);
}

bool EffectStateManager::change_vertex_shader(platform::EffectShaderId shader)
{
    if (shader == m_vertex_shader)
        return false;
    // Recorded as current at once, so a caller that gets true is expected to set the shader.
    m_vertex_shader = shader;
    return true;
}

bool EffectStateManager::change_pixel_shader(platform::EffectShaderId shader)
{
    if (shader == m_pixel_shader)
        return false;
    m_pixel_shader = shader;
    return true;
}

void EffectStateManager::forget_current()
{
    m_vertex_shader = 0;
    m_pixel_shader = 0;
    m_textures.fill(0);
}

namespace {

std::unique_ptr<EffectStateManager>& manager_slot()
{
    static std::unique_ptr<EffectStateManager> manager;
    return manager;
}

}  // namespace

EffectStateManager* effect_state_manager() { return manager_slot().get(); }

EffectStateManager& effect_state_manager_for(platform::GraphicsDevice& device)
{
    std::unique_ptr<EffectStateManager>& manager = manager_slot();
    // A different device gets a new manager with empty caches, which destroys the old one;
    // pointers to it must not be kept.
    if (!manager || manager->device() != &device)
        manager = std::make_unique<EffectStateManager>(&device);
    return *manager;
}

void release_effect_state_manager() { manager_slot().reset(); }

}  // namespace zyn::resources
