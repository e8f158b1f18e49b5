#pragma once
// A scene as the sun's shadow mapper sees it: its sun (the mapper wants the
// direction towards the sun, the scene's light holds the direction its
// light travels), its level-of-detail factor, its shadow-map fields and its
// shadow casters.

#include "resources/renderer/shadow_maps.h"

namespace zyn::scene {

class Scene;

class SceneShadowCaster final : public resources::ShadowCasterScene {
public:
    explicit SceneShadowCaster(Scene& scene) : m_scene(scene) {}
    ~SceneShadowCaster() override { resources::forget_shadow_scene(*this); }
    SceneShadowCaster(const SceneShadowCaster&) = delete;
    SceneShadowCaster& operator=(const SceneShadowCaster&) = delete;

    resources::SunShadowData& sun_shadow() override { return m_data; }
    void set_shadow_map(resources::Texture* texture, bool ready) override;
    [[nodiscard]] core::Vec3 sun_direction() const override;
    [[nodiscard]] float distance_factor() const override;
    void set_distance_factor(float factor) override;
    void render_to_shadow_view(resources::RenderView& view, int32_t pass) override;

private:
    Scene& m_scene;
    resources::SunShadowData m_data;
};

}  // namespace zyn::scene
