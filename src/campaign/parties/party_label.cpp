// A party's label on the world map: its troop count, or a settlement's
// name, in the colour of its faction or of its attitude to the player. The
// label is laid out again only when something it shows changed (the label
// dirty flag), since the campaign step runs this for every party.

#include <algorithm>

#include "campaign/factions/relation_color.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/player_party.h"
#include "campaign/world_map/map_terrain.h"
#include "campaign/world_map/world_map.h"
#include "config/campaign_settings.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "scene/scene.h"

namespace zyn::campaign {

namespace {

constexpr uint32_t kOwnLabelColour = 0xFFFFFFFF;
constexpr uint32_t kHostileAttitudeColour = 0xFFAA22DD;
constexpr uint32_t kFriendlyAttitudeColour = 0xFF22AAFF;
constexpr float kHostileAttitudeBelow = -0.01f;
constexpr float kSpottedBrightening = 1.2f;
constexpr uint32_t kChannelMax = 255;

// A settlement's name stands above its icon: 0.5 to the north and higher
// the larger it is, higher again on the slow terrains' tall trees and while
// the camera looks steeply down.
constexpr float kNameNorthShift = 0.5f;
constexpr float kNameRisePerScale = 0.7f;
constexpr float kNameRiseOverTrees = 0.75f;
constexpr float kNameRiseFromAbove = 1.5f;
constexpr float kSteepCameraBelow = -0.8f;

constexpr const char* kCountMaterial = "map_legend";
constexpr const char* kNameMaterial = "map_legend_outline";

// Red, green and blue x 1.2 (each at most 255), opaque.
uint32_t brighten(uint32_t argb)
{
    uint32_t out = kOpaqueAlpha;
    for (const int shift : {0, 8, 16}) {
        const float channel = static_cast<float>((argb >> shift) & kChannelMax) * kSpottedBrightening;
        out |= std::min(kChannelMax, static_cast<uint32_t>(channel)) << shift;
    }
    return out;
}

// The party's faction's relation toward the player's side; 0 for a faction the Game does not hold.
float relation_to_player(const Game& campaign, const Party& party)
{
    if (party.faction < 0 || party.faction >= campaign.faction_count())
        return 0.0f;
    return campaign.factions[static_cast<size_t>(party.faction)].relations[kPlayerFaction];
}

uint32_t label_colour(const Game& campaign, const Party& party)
{
    const bool spotted = party.spotted != 0;
    const float relation = relation_to_player(campaign, party);
    uint32_t colour = 0;
    if (config::settings::campaign.bShowFactionColor) {
        const bool known = party.faction >= 0 && party.faction < campaign.faction_count();
        colour = known ? campaign.factions[static_cast<size_t>(party.faction)].get_colour() : kOwnLabelColour;
        if (spotted)
            colour = brighten(colour);
    } else {
        colour = get_relation_color(relation, spotted);
    }
    if (party.id == campaign.main_party || party.control_kind == kPartyLocalPlayerControl)
        colour = kOwnLabelColour;
    if (party.flags & kPartyLabelByAttitude)
        colour = relation < kHostileAttitudeBelow ? kHostileAttitudeColour : kFriendlyAttitudeColour;
    return colour;
}

void set_label_material(resources::Mesh& mesh, const char* material)
{
    mesh.set_material(resources::resource_manager().get_material(core::EngineString(material)));
}

}  // namespace

void Party::update_label()
{
    if (speed_dirty) {
        base_speed = compute_base_speed();
        update_speed_multiplier();
        speed_dirty = false;
        label_dirty = true;
    }
    // Without a label mesh (no map entity yet) the label waits, dirty, for one.
    Game* campaign = game();
    if (!label_dirty || label_mesh == nullptr || campaign == nullptr)
        return;

    int32_t members = 0;
    int32_t wounded = 0;
    int32_t prisoners = 0;
    int32_t heroes = 0;
    campaign->count_party_tree_troops(id, members, wounded, prisoners, heroes);
    const uint32_t colour = label_colour(*campaign, *this);

    resources::Mesh& mesh = *label_mesh;
    if (flags & kPartyNoLabel) {
        mesh.clear_geometry();
    } else if (is_static()) {
        const float scale = party_label_scale(flags);
        campaign->layout_map_label(&mesh, get_name(), true, colour, scale);
        set_label_material(mesh, kNameMaterial);
        const bool over_trees = (flags & kPartyLabelSizeMask) == 0 && is_slow_terrain(current_terrain);
        const scene::Scene* scene = map_scene();
        const bool from_above = scene != nullptr && scene->camera_orientation < kSteepCameraBelow;
        const float rise = scale * kNameRisePerScale + (over_trees ? kNameRiseOverTrees : 0.0f) +
                           (from_above ? kNameRiseFromAbove : 0.0f);
        mesh.translate(core::Vec3(0.0f, kNameNorthShift, rise));
    } else {
        const core::EngineString text = prisoners > 0 ? core::EngineString::format("%d+%d", members, prisoners)
                                                      : core::EngineString::format("%d", members);
        // Not centred: the count keeps its glyph size at every zoom.
        campaign->layout_map_label(&mesh, text, false, colour, kLargeLabelScale);
        set_label_material(mesh, kCountMaterial);
    }
    label_dirty = false;
}

}  // namespace zyn::campaign
