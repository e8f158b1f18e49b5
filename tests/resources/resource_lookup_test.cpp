// Named lookups and their fallbacks, the cached defaults, the sorted mesh
// index, and the steps that finish a load.

#include <gtest/gtest.h>

#include "resource_fixture.h"
#include "resources/materials/material.h"
#include "resources/renderer/render_view.h"
#include "resources/meshes/mesh.h"
#include "resources/materials/texture.h"

namespace zyn::resources {

namespace {

class ResourceLookupTest : public ResourceTest {
protected:
    void load(const std::string& description) { ASSERT_TRUE(read_brf(brf_bytes(description), "lookup.brf")); }
};

constexpr const char* kMeshes = "mesh first_mesh\nend\n"
                                "mesh track\nend\n"
                                "mesh Barrel_B\nend\n"
                                "mesh barrel_a\nend\n"
                                "mesh \xC3\xA9toile\nend\n";  // a name beginning with a byte above 0x7F

}  // namespace

TEST_F(ResourceLookupTest, AMissingMeshWarnsOnceAndAnswersTrack)
{
    load(kMeshes);
    Mesh* track = manager->find_mesh(core::EngineString("track"));
    ASSERT_TRUE(track);
    EXPECT_EQ(manager->get_mesh(core::EngineString("nope_lookup")), track);
    EXPECT_EQ(manager->get_mesh(core::EngineString("nope_lookup")), track);
    EXPECT_EQ(logged("WARNING: Unable to find mesh nope_lookup"), 1);
    EXPECT_EQ(manager->defaults[static_cast<size_t>(DefaultSlot::mesh)], track);
}

TEST_F(ResourceLookupTest, WithoutTheDefaultTheFirstOfTheListAnswersAndAnEmptyListAnswersNone)
{
    load("mesh only_mesh_x\nend\nmesh second_mesh_x\nend\n");
    // "track" itself is missing: the first mesh in file order, cached.
    Mesh* answer = manager->get_mesh(core::EngineString("nope_without_track"));
    EXPECT_EQ(answer, manager->meshes[0]);
    EXPECT_EQ(logged("WARNING: Unable to find default mesh"), 1);
    EXPECT_EQ(manager->get_default_mesh(), manager->meshes[0]);
    // No material at all: nothing to fall back to, and no read of an empty list.
    EXPECT_EQ(manager->get_material(core::EngineString("nope_no_material")), nullptr);
    EXPECT_EQ(manager->get_default_material(), nullptr);
    EXPECT_EQ(manager->get_texture(core::EngineString("nope_no_texture")), nullptr);
    EXPECT_EQ(manager->get_shader(core::EngineString("nope_no_shader")), nullptr);
}

TEST_F(ResourceLookupTest, TexturesAreFoundWithTheirExtensionsInOrder)
{
    load("texture grass\nend\ntexture grass.dds\nend\ntexture bark.tga\nend\ntexture bark.jpg\nend\ntexture "
         "stone\nend\n");
    struct Case {
        const char* asked;
        const char* found;
    };
    const Case cases[] = {
        {"grass", "grass.dds"},  // name + ".dds" before the bare name
        {"bark", "bark.jpg"},    // ".jpg" before ".tga"
        {"stone", "stone"},     {"grass.dds", "grass.dds"}, {"moss", nullptr},
    };
    for (const Case& c : cases) {
        const Texture* texture = manager->find_texture(core::EngineString(c.asked));
        if (!c.found) {
            EXPECT_EQ(texture, nullptr) << c.asked;
        } else {
            ASSERT_TRUE(texture) << c.asked;
        }
        if (texture && c.found) {
            EXPECT_EQ(texture->name, core::EngineString(c.found)) << c.asked;
        }
    }
}

TEST_F(ResourceLookupTest, SortedLookupsFindEveryNameAndLaterMeshesUntilTheNextSort)
{
    load(kMeshes);
    manager->sort_meshes();
    ASSERT_TRUE(manager->meshes_sorted);
    for (const Mesh* mesh : manager->meshes)
        EXPECT_EQ(manager->find_mesh(mesh->name), mesh) << mesh->name.c_str();
    EXPECT_EQ(manager->find_mesh(core::EngineString("barrel_b")), nullptr);  // case matters by default
    EXPECT_EQ(manager->find_mesh(core::EngineString("zzz")), nullptr);
    EXPECT_EQ(manager->find_mesh(core::EngineString("")), nullptr);
    // Sorted by unsigned bytes: capitals first, the name beginning with 0xC3 last.
    EXPECT_EQ(manager->sorted_meshes.front()->name, core::EngineString("Barrel_B"));
    EXPECT_EQ(static_cast<uint8_t>(manager->sorted_meshes.back()->name[0]), 0xC3);
    EXPECT_EQ(manager->mesh_buckets['b'], 1);
    EXPECT_EQ(manager->mesh_buckets['c'], 2);

    load("mesh filed_later\nend\n");
    EXPECT_FALSE(manager->meshes_sorted);
    EXPECT_EQ(manager->find_mesh(core::EngineString("filed_later")), manager->meshes.back());
}

TEST_F(ResourceLookupTest, CaseInsensitiveSearchesFoldTheNamesForGood)
{
    config::settings::general.bUseCaseInsensitiveMeshSearches = true;
    load(kMeshes);
    manager->sort_meshes();
    EXPECT_EQ(manager->meshes[2]->name, core::EngineString("barrel_b"));
    EXPECT_EQ(manager->find_mesh(core::EngineString("BARREL_B")), manager->meshes[2]);
    EXPECT_EQ(manager->find_mesh(core::EngineString("Track")), manager->meshes[1]);
}

TEST_F(ResourceLookupTest, BindingGivesEveryMeshAMaterialAndEveryMaterialItsTextures)
{
    load(R"(
texture cursor.dds
end
texture bricks.dds
end
material default
  textures none none none none none
end
material walls
  textures bricks missing_bind none cursor none
end
mesh wall_mesh
  material walls
end
mesh lost_mesh
  material no_such_material_bind
end
)");
    manager->bind_mesh_materials();
    manager->bind_material_textures();
    Material* walls = manager->find_material(core::EngineString("walls"));
    Material* fallback = manager->find_material(core::EngineString("default"));
    EXPECT_EQ(manager->meshes[0]->material, walls);
    EXPECT_EQ(manager->meshes[1]->material, fallback);
    EXPECT_EQ(walls->user_count, 1);
    EXPECT_EQ(fallback->user_count, 1);
    EXPECT_EQ(logged("WARNING: Unable to find material no_such_material_bind"), 1);
    EXPECT_EQ(walls->textures[0], manager->find_texture(core::EngineString("bricks")));
    EXPECT_EQ(walls->textures[1], manager->find_texture(core::EngineString("cursor")));  // the default texture
    EXPECT_EQ(walls->textures[2], nullptr);                                              // "none"
    EXPECT_EQ(logged("WARNING: Unable to find texture missing_bind"), 1);
    // Binding again changes nothing: a mesh keeps the material it has.
    manager->bind_mesh_materials();
    EXPECT_EQ(walls->user_count, 1);
}

TEST_F(ResourceLookupTest, VertexColoursTurnLinearOnce)
{
    load(R"(
mesh coloured
  position 0 0 0
  vertex 0 0xFFFFFFFF 0 0 1 0 0
  vertex 0 0x80808080 0 0 1 0 0
  vertex 0 0x00000000 0 0 1 0 0
  vertex 0 0x7F10C0E0 0 0 1 0 0
end
)");
    const std::unique_ptr<Mesh> copy = manager->meshes[0]->create_copy();
    manager->convert_vertex_colors_to_linear();
    manager->convert_vertex_colors_to_linear();
    convert_mesh_colors_to_linear(*copy);  // a sharing copy owns no colours to change
    struct Case {
        uint32_t linear;
    };
    // c -> min(255, trunc((c / 255)^2.2 * 256)); alpha a -> min(255, trunc(a / 255 * 256)).
    const Case expected[] = {{0xFFFFFFFF}, {0x80383838}, {0x00000000}, {0x7F0089C0}};
    const std::vector<MeshVertex>& vertices = manager->meshes[0]->vertices;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(vertices[i].color, expected[i].linear) << i;
    EXPECT_TRUE(manager->meshes[0]->flags & kMeshColorsLinear);
    EXPECT_FALSE(copy->flags & kMeshColorsLinear);
}

TEST_F(ResourceLookupTest, CachedDefaultsAreLookedUpAgainAfterTheDevicesTexturesGo)
{
    load("material default\nend\nmaterial matte\nend\ntexture cursor.dds\nend\nshader def_shader\nend\nmesh "
         "track\nend\n");
    EXPECT_EQ(manager->get_default_material(), manager->materials[0]);
    EXPECT_EQ(manager->get_matte_material(), manager->materials[1]);
    EXPECT_EQ(manager->get_default_mesh(), manager->meshes[0]);
    manager->materials[0]->name = "old_default";
    manager->materials[1]->name = "default";
    EXPECT_EQ(manager->get_default_material(), manager->materials[0]);  // read from the cache
    manager->release_default_pool_textures(false);
    for (int32_t slot = 0; slot < kDeviceDefaultSlots; ++slot)
        EXPECT_EQ(manager->defaults[static_cast<size_t>(slot)], nullptr) << slot;
    EXPECT_NE(manager->defaults[static_cast<size_t>(DefaultSlot::mesh)], nullptr);  // meshes stay cached
    EXPECT_EQ(manager->get_default_material(), manager->materials[1]);              // searched again
    EXPECT_EQ(manager->get_default_texture(), manager->textures[0]);
}

// Meshes without a material ask for the default on every submission: while
// there is no material at all, the default is looked up (and warned about)
// once, and looked up again once a material is there.
TEST_F(ResourceLookupTest, AMissingDefaultIsLookedUpOnceUntilItsListHoldsSomething)
{
    const auto material_slot = static_cast<size_t>(DefaultSlot::material);
    EXPECT_EQ(manager->get_ui_font_material(), nullptr);
    EXPECT_TRUE(manager->missing_default_warned[material_slot]);  // the font's fallback asked for it
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(manager->get_default_material(), nullptr);
    // Warned at most once each (the log warns of a text once in a process).
    EXPECT_LE(logged("WARNING: Unable to find material ui_font"), 1);
    EXPECT_LE(logged("WARNING: Unable to find default material"), 1);
    load("material matte\nend\nmaterial default\nend\n");
    EXPECT_EQ(manager->get_default_material(), manager->materials[1]);
    EXPECT_EQ(manager->get_ui_font_material(), manager->materials[1]);
    EXPECT_FALSE(manager->missing_default_warned[material_slot]);
    manager->release_default_pool_textures(false);
    EXPECT_EQ(manager->get_default_material(), manager->materials[1]);
}

TEST_F(ResourceLookupTest, TheRenderViewPoolKeepsAtMostTenFreeViews)
{
    std::vector<RenderView*> views;
    for (int i = 0; i < 13; ++i)
        views.push_back(manager->acquire_render_view());
    for (RenderView* view : views)
        manager->release_render_view(view);
    manager->recycle_render_views();
    EXPECT_EQ(manager->free_views.size(), 10u);
    EXPECT_TRUE(manager->views_to_recycle.empty());
    RenderView* reused = manager->acquire_render_view();
    EXPECT_EQ(reused, views[9]);  // the last one kept
    manager->release_render_view(reused);
}

}  // namespace zyn::resources
