#pragma once
// Material: one shader with five textures and specular values; meshes point
// to materials. Render-target materials (drawn into at run time) and dynamic
// materials made by name are materials too.
//
// The "material" record of a resource file:
//   name           string
//   flags          uint32      flag word, read by the renderer
//   shader name    string
//   texture names  5 × string  slots below; "none" is an empty slot
//   power          float32     specular power
//   specular       3 × float32 red, green, blue

#include <array>
#include <cstdint>

#include "resources/resource.h"

namespace zyn::resources {

class ResourceFileReader;
class Shader;
class Texture;

enum class MaterialSlot : int32_t { diffuse = 0, diffuse_2, normal, environment, specular };
constexpr int32_t kMaterialTextureSlots = 5;

class Material final : public Resource {
public:
    [[nodiscard]] ResourceType get_type() const override { return ResourceType::material; }

    template <class Io>
    void transfer(Io& io);
    void read(ResourceFileReader& reader) { transfer(reader); }
    // Its shader: the suitable one for its shader name, else the default
    // shader with a warning (shader_selection.cpp).
    void bind_shader();

    int32_t sort_id = 0;  // 0..511, given when filed or made
    core::EngineString shader_name;
    std::array<float, 4> specular_colour{0.0f, 0.0f, 0.0f, 0.0f};  // alpha stays 0
    float power = 1.0f;
    Shader* shader = nullptr;
    std::array<core::EngineString, kMaterialTextureSlots> texture_names;
    std::array<Texture*, kMaterialTextureSlots> textures{};
    int32_t tableau_id = -1;
    int32_t tableau_key = -1;
    void (*draw_callback)(Material& material) = nullptr;
    int32_t user_count = 0;  // meshes that point to it
};

}  // namespace zyn::resources
