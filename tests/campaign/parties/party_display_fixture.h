#pragma once
// Parties shown on the fixture world map, on the real objects their map
// entities are made of: a resource manager of the test's own standing in
// for the program's (the fallback mesh "track", icon meshes, a mesh with a
// vertex animation, the label materials), a font whose glyphs are the
// digits, '+' and the letters as the UI's main font, map icons read from
// text, and a party's entity in the map scene with its label mesh appended
// after its icons, as the map scene's build leaves it.

#include <memory>
#include <string>
#include <vector>

#include "campaign/map/map_icon.h"
#include "campaign/world_map/world_map_fixture.h"
#include "config/campaign_settings.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "script/loading/module_file_frame.h"
#include "script/triggers/trigger_context.h"
#include "support/settings_guard.h"
#include "ui/text/ui_font.h"

namespace zyn::campaign {

// The label font: glyph i of kLabelGlyphs sits at column 16 i of a 1024
// pixel wide picture, so a laid-out quad names its character by its left u.
inline constexpr char kLabelGlyphs[] = "0123456789+ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr float kLabelFontWidth = 1024.0f;
inline constexpr float kLabelGlyphPixels = 16.0f;

inline std::unique_ptr<ui::UiFont> make_label_font()
{
    std::string text = "<FontData padding=\"6\" width=\"1024\" height=\"64\" font_size=\"16\">\n<FontDetails>\n";
    for (int i = 0; kLabelGlyphs[i]; ++i) {
        text += "<Glyph code=\"" + std::to_string(static_cast<int>(kLabelGlyphs[i])) + "\" u=\"" +
                std::to_string(4 + 16 * i) + "\" v=\"4\" w=\"" + std::to_string(16 + 16 * i) +
                "\" h=\"20\" preshift=\"4\" yadjust=\"12\" postshift=\"12\"/>\n";
    }
    text += "</FontDetails>\n</FontData>\n";
    auto font = std::make_unique<ui::UiFont>();
    EXPECT_TRUE(font->read_description(text.data(), text.size(), "label_font.xml", 1.0f));
    return font;
}

class PartyDisplayTest : public WorldMapTest {
protected:
    void SetUp() override
    {
        WorldMapTest::SetUp();
        load_fixture_map(true);
        resources::replace_resource_manager(&m_resources);
        for (const char* name : {"track", "town_mesh", "banner_mesh", "flag_mesh"})
            add_mesh(name);
        add_mesh("walker_mesh", true);
        for (const char* name : {"default", "map_legend", "map_legend_outline"})
            add_material(name);
        ui::set_ui_fonts(make_label_font(), make_label_font());
    }
    void TearDown() override
    {
        clear_world_map();  // the entities' meshes go before the materials they use
        ui::set_ui_fonts(nullptr, nullptr);
        resources::replace_resource_manager(nullptr);
        clear_map_icons();
        script::trigger_context() = script::TriggerContext();
        WorldMapTest::TearDown();
    }

    // A resource mesh: a unit quad from (0, 0) to (1, 1), with two vertex
    // animation keys (times 0 and 200) when asked.
    resources::Mesh& add_mesh(const char* name, bool animated = false)
    {
        auto mesh = std::make_unique<resources::Mesh>();
        mesh->name = core::EngineString(name);
        mesh->resource_owned = true;
        const float uv_origin[2] = {0.0f, 1.0f}, uv_size[2] = {1.0f, 1.0f};
        mesh->add_quad(core::Vec3(), core::Vec3(1.0f, 1.0f, 0.0f), uv_origin, uv_size, 0xFFFFFFFF);
        mesh->compute_bounds();
        if (animated) {
            mesh->anim_keys.count = 2;
            mesh->anim_keys.times = {0, 200};
            mesh->anim_keys.frames.resize(2);
        }
        resources::Mesh& named = *mesh;
        m_resources.meshes.push_back(mesh.release());
        return named;
    }
    resources::Material& add_material(const char* name)
    {
        auto* material = new resources::Material();
        material->name = core::EngineString(name);
        m_resources.materials.push_back(material);
        return *material;
    }
    [[nodiscard]] resources::Material* material(const char* name) const
    {
        return m_resources.find_material(core::EngineString(name));
    }
    [[nodiscard]] resources::Mesh* resource_mesh(const char* name) const
    {
        return m_resources.find_mesh(core::EngineString(name));
    }

    // map_icons.txt of these records (what follows the count), read as the table.
    void read_icons(const std::vector<std::string>& records)
    {
        std::string text = "map_icons_file version 1\n" + std::to_string(records.size()) + "\n";
        for (const std::string& record : records)
            text += record + "\n";
        core::TextFileReader reader;
        open_text(reader, text);
        script::read_file_header(reader);
        ASSERT_EQ(read_map_icons(reader), static_cast<int32_t>(records.size()));
    }

    // A live party of these stacks at (x, y) with its map entity in the map
    // scene: the entity built from its icons, then the label mesh appended.
    int32_t make_shown_party(const std::vector<PartyStack>& stacks, uint64_t flags, float x = 3.5f, float y = 3.5f)
    {
        const int32_t id = make_party(stacks, x, y);
        Party& party = *campaign().get_party(id);
        party.flags = flags;
        party.map_entity = map_scene()->add_entity();
        party.rebuild_map_entity();
        auto label = std::make_unique<resources::Mesh>();
        party.label_mesh = label.get();
        party.map_entity->add_mesh(std::move(label));
        return id;
    }

    resources::ResourceManager m_resources;
    test_support::SettingsGuard<config::settings::CampaignSettings> m_campaign_settings{config::settings::campaign};
};

}  // namespace zyn::campaign
