// The world map scene as a campaign shows it: the map's colours and sun,
// the track layer, the sky, the compass, the terrain chunks (built on the
// first build of a run and kept from then on), one entity per party and per
// map event with their labels, the tracks' frames, and the module's
// "game_start" hook once per campaign.

#include <algorithm>
#include <memory>

#include "campaign/game.h"
#include "campaign/map_events/map_event.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/world_map/map_scene_build.h"
#include "campaign/world_map/map_terrain_build.h"
#include "campaign/world_map/world_map.h"
#include "campaign/world_map_cells.h"
#include "core/log/log.h"
#include "core/math/light.h"
#include "core/math/math_constants.h"
#include "core/text/language_table.h"
#include "resources/bodies/body.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "script/hooks/engine_hooks.h"
#include "script/records/skybox.h"
#include "ui/text/ui_font.h"
#include "ui/ui_flags.h"

namespace zyn::campaign {

namespace {

constexpr core::Color kMapAmbient{0.5f, 0.48f, 0.47f, 1.0f};
constexpr core::Color kMapLight{0.8f, 0.8f, 0.8f, 1.0f};
constexpr core::Color kMapFog{0.35f, 0.37f, 0.4f, 1.0f};
constexpr core::Vec4 kSunPosition{700.0f, 200.0f, 900.0f, 1.0f};
// The vector is not of unit length (its length is about 1.41), so both add_sun and
// build_map_terrain normalize it before use.
constexpr core::Vec3 kSunDirection{-0.8f, -0.6f, -1.0f};
constexpr int32_t kDirectionalLight = 1;

constexpr int32_t kMapLayerEntityFlags = scene::kEntityNoReflection;
constexpr int32_t kPartyEntityFlags = scene::kEntityNoReflectionInMode2;
constexpr float kTrackLayerReach = 1000000.0f;
constexpr float kSkyScale = 60.0f;
constexpr uint32_t kSkyVisibility = 0xFFFEFFFF;  // every view but the far map's (bit 16)
constexpr float kSkyReach = 100000000.0f;

constexpr float kPartyBodyRadius = 0.3f;
constexpr float kStaticPartyBodyRadius = 0.6f;
constexpr float kMinPartyEntityRadius = 1.9f;
constexpr float kEventBodyRadius = 0.3f;
constexpr float kEventIconLift = 0.4f;

constexpr float kLabelGlyph = 0.2f;
constexpr float kLabelLeft = 0.05f;
constexpr float kLabelRight = 0.95f;
constexpr float kLabelDepth = 0.3f;
constexpr float kLabelBaseline = 0.1f;
constexpr float kEventLabelGlyphShare = 0.6f;
constexpr uint32_t kEventLabelColour = 1;

constexpr int32_t kLegendMeshMode = 2;
constexpr uint32_t kLegendVisibility = 1;

constexpr const char* kTrackMaterial = "map_track";
constexpr const char* kCompassMesh = "compass";
constexpr const char* kBattleIconMesh = "battle_icon";
constexpr const char* kLegendMaterial = "map_legend";
constexpr const char* kLegendOutlineMaterial = "map_legend_outline";

// The old geometry goes first, so a missing font leaves the mesh empty instead of showing the
// former text.
void lay_out_plain(resources::Mesh& mesh, const core::EngineString& text, uint32_t colour)
{
    mesh.clear_geometry();
    const ui::UiFont* font = ui::main_font();
    if (font == nullptr)
        return;
    core::Vec2 extent;
    font->layout_text(kLabelBaseline, extent, text, core::Vec2(kLabelGlyph, kLabelGlyph), mesh, colour, kLabelLeft,
                      kLabelRight, 0, kLabelDepth);
}

// Everything the Game and its parties point to in the scene is about to go.
void forget_scene_pointers(Game& game)
{
    game.track_entity = nullptr;
    game.track_meshes = nullptr;
    game.map_terrain_entity = nullptr;
    game.map_scene_settings = nullptr;
    game.map_lit_entities.clear();
    PartyTable& parties = game.parties;
    // The loop walks the slots, not the live ids that build_map_scene walks, so a slot without a
    // live party keeps no old pointer either.
    for (int32_t slot = 0; slot < parties.slot_count(); ++slot) {
        Party& party = parties.get_slot(slot);
        party.map_entity = nullptr;
        party.label_mesh = nullptr;
        party.icon_meshes = {};
    }
    for (int32_t e = 0; e < game.map_events.capacity(); ++e)
        game.map_events.get(e).entity = nullptr;
    // The compass pointer is held outside the Game, so it has to be cleared separately.
    map_compass_entity() = nullptr;
}

// The chunks leave the scene before it is emptied, kept whole for the next build.
void detach_chunks(scene::Scene& scene, WorldMapCells& cells)
{
    for (int32_t i = 0; i < WorldMapCells::kCells; ++i) {
        for (int32_t j = 0; j < WorldMapCells::kCells; ++j) {
            // A reference to the cell itself, so that setting it to null below empties the array
            // and not a local copy.
            scene::Entity*& chunk = cells.world_map_cell_entities[i][j];
            if (chunk == nullptr)
                continue;
            // A chunk still kept from before would be lost when the slot is overwritten; deleting
            // null does nothing.
            delete cells.world_map_kept_entities[i][j];
            // The scene gives up the chunk and the kept array becomes its owner through a plain
            // pointer, until reattach_chunks hands it to a scene again.
            cells.world_map_kept_entities[i][j] = scene.release_entity(*chunk).release();
            chunk = nullptr;
        }
    }
}

void reattach_chunks(Game& game, scene::Scene& scene, WorldMapCells& cells)
{
    for (int32_t i = 0; i < WorldMapCells::kCells; ++i) {
        for (int32_t j = 0; j < WorldMapCells::kCells; ++j) {
            scene::Entity*& kept = cells.world_map_kept_entities[i][j];
            if (kept == nullptr)
                continue;
            // The unique_ptr takes the ownership back from the kept array. The slot is cleared
            // right after, so that the chunk never has two owners.
            scene::Entity* chunk = scene.adopt_entity(std::unique_ptr<scene::Entity>(kept));
            kept = nullptr;
            cells.world_map_cell_entities[i][j] = chunk;
            game.map_lit_entities.push_back(chunk);
        }
    }
}

void add_sun(Game& game, scene::Scene& scene)
{
    // Both light colours are copied from map_ambient, so the caller has to set that before adding
    // the sun. The Game keeps only a pointer to the light, which the scene owns.
    auto sun = std::make_unique<core::Light>();
    sun->kind = kDirectionalLight;
    sun->color = game.map_ambient;
    sun->second_color = game.map_ambient;
    sun->position = kSunPosition;
    const core::Vec3 d = kSunDirection.normalized();
    sun->direction = core::Vec4{d.x, d.y, d.z, 0.0f};
    game.map_scene_settings = scene.add_light(std::move(sun));
}

void add_track_layer(Game& game, scene::Scene& scene)
{
    scene::Entity* entity = scene.add_entity();
    entity->flags |= kMapLayerEntityFlags;
    auto layer = std::make_unique<resources::Mesh>();
    layer->material_name = kTrackMaterial;
    layer->set_material(resources::resource_manager().get_material(layer->material_name));
    // The tracks are drawn into this mesh (Game::draw_map_tracks).
    game.track_meshes = layer.get();
    // The pointer stored above stays good after the move, since only ownership of the mesh passes
    // to the entity. It ends with the entity, which is why forget_scene_pointers clears it.
    entity->add_mesh(std::move(layer));
    entity->bounds.center = core::Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    entity->set_cube_bounds(kTrackLayerReach);
    game.track_entity = entity;
}

void add_sky(Game& game, scene::Scene& scene)
{
    const std::vector<script::Skybox>& skies = script::skyboxes();
    const core::EngineString name = skies.empty() ? core::EngineString(kCompassMesh) : skies.front().mesh_name;
    // Only the first skybox is used; with none defined, the resource manager's default mesh takes
    // its place.
    resources::Mesh* source = skies.empty() ? resources::resource_manager().get_default_mesh()
                                            : resources::resource_manager().get_mesh(name);
    // Without a sky mesh no entity is added, and map_terrain_entity stays null as
    // forget_scene_pointers left it, so its users must allow for null.
    if (source == nullptr)
        return;
    scene::Entity* entity = scene.add_entity();
    // The scale and the visibility mask are applied to a copy, so the resource manager's mesh
    // stays as it was.
    std::unique_ptr<resources::Mesh> sky = source->create_copy();
    sky->scale(kSkyScale);
    sky->set_visibility_mask(kSkyVisibility);
    entity->add_mesh(std::move(sky));
    entity->bounds.center = core::Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    entity->set_cube_bounds(kSkyReach);
    // The map's lighting tints the sky through this entity.
    game.map_terrain_entity = entity;
    scene.sky_entity = entity;
}

void add_compass(scene::Scene& scene)
{
    scene::Entity* entity = scene.add_entity();
    entity->flags |= kMapLayerEntityFlags;
    // The entity is added and remembered even when the mesh is not found; it then simply has
    // nothing to draw.
    if (resources::Mesh* source = resources::resource_manager().get_mesh(kCompassMesh))
        entity->add_mesh(source->create_copy());
    map_compass_entity() = entity;
}

}  // namespace

// Hands out the pointer itself by reference, so that the build can set it and
// forget_scene_pointers can clear it.
scene::Entity*& map_compass_entity()
{
    static scene::Entity* compass = nullptr;
    return compass;
}

// Makes an empty label mesh with the legend material and gives it to the entity. The caller lays
// the text out in it through the returned pointer, which is valid only as long as the entity keeps
// the mesh.
resources::Mesh* create_legend_mesh(scene::Entity& entity)
{
    auto mesh = std::make_unique<resources::Mesh>();
    mesh->material_name = kLegendMaterial;
    mesh->set_material(resources::resource_manager().get_material(mesh->material_name));
    mesh->render_class = kLegendMeshMode;
    mesh->set_visibility_mask(kLegendVisibility);
    mesh->mark_vertices_dirty();
    resources::Mesh* placed = mesh.get();
    entity.add_mesh(std::move(mesh));
    return placed;
}

void Game::build_map_terrain()
{
    WorldMapCells& cells = world_map_cells();
    MapTerrainTarget target;
    target.mesh = map_mesh();
    target.scene = map_scene();
    target.cells = &cells;
    target.water = &map_water_meshes;
    target.lit_entities = &map_lit_entities;
    target.sun_direction = kSunDirection.normalized();
    int32_t x = 0;
    int32_t y = 0;
    // The result decides the next scene build: true makes it carry these chunks over, false makes
    // it try to build them again. The water meshes and lit entities are filled through the
    // pointers in the target.
    cells.chunks_built = build_map_terrain_chunks(target, x, y);
    cells.chunks_x = x;
    cells.chunks_y = y;
}

void release_map_scene()
{
    // The release may come when no Game exists. When one does, its pointers are cleared first,
    // while the entities they refer to are still there.
    if (Game* current = game()) {
        forget_scene_pointers(*current);
        current->map_water_meshes = MapWaterMeshes{};
    }
    release_world_map(world_map_cells());
}

void Game::run_game_start_once()
{
    // The flag also records that the start hook has run. It is set only after the hook returns, so
    // experience the hook grants through add_troop_xp shows no gain message.
    if (show_gold_changes)
        return;
    (void)script::run_engine_script(script::kHookGameStart, 0, 0);
    show_gold_changes = 1;
}

// Rebuilds all that is drawn, in a fixed order: the terrain chunks are taken out, the pointers
// into the scene are cleared, and only then are the entities destroyed. The layers, the terrain,
// the parties and the map events follow. Without a map scene the call does nothing, so the start
// hook does not run either.
void Game::build_map_scene()
{
    scene::Scene* scene = map_scene();
    if (scene == nullptr)
        return;
    WorldMapCells& cells = world_map_cells();
    // On the first build there are no chunks to save. Later this must come before clear_entities,
    // which would destroy them with the rest.
    if (cells.chunks_built)
        detach_chunks(*scene, cells);
    forget_scene_pointers(*this);
    // The scene's static collision is the map mesh itself: only what is drawn goes.
    scene->clear_entities();

    // The colours are set before the helpers run because add_sun reads map_ambient.
    map_ambient = kMapAmbient;
    map_light = kMapLight;
    map_fog = kMapFog;
    scene->ambient_color = kMapFog;
    scene->secondary_color = map_fog;
    add_sun(*this, *scene);
    add_track_layer(*this, *scene);
    add_sky(*this, *scene);
    add_compass(*scene);
    if (!cells.chunks_built)
        build_map_terrain();
    else
        reattach_chunks(*this, *scene, cells);
    scene->update(0.0f);

    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id))
        create_party_map_entity(id);
    for (int32_t e = map_events.first_live_index(); e < map_events.count_in_use(); map_events.next_live_index(e))
        create_map_event_entity(e);
    for (MapTrack& track : map_tracks)
        init_track_frame(track);
    settle_ammunition_after_battle();
    // The hook runs last, so the module's script finds the scene with its parties and events
    // already in place.
    run_game_start_once();
}

// Gives one party its entity, body and label. It expects the party to have no entity in the scene,
// since it overwrites map_entity without removing an earlier one. An unknown id or a missing scene
// leaves everything unchanged.
void Game::create_party_map_entity(int32_t id)
{
    scene::Scene* scene = map_scene();
    Party* party = party_exists(id) ? get_party(id) : nullptr;
    if (scene == nullptr || party == nullptr)
        return;
    scene::Entity* entity = scene->add_entity();
    party->map_entity = entity;
    // The label and icon pointers are cleared before the rebuild, so nothing left from a former
    // entity is taken for part of this one.
    party->label_mesh = nullptr;
    party->icon_meshes = {};
    const bool settlement = party->is_static();
    entity->collision_body = std::make_unique<resources::SphereBody>(settlement ? kStaticPartyBodyRadius
                                                                                : kPartyBodyRadius,
                                                                     core::Vec4{0.0f, 0.0f, 0.0f, 1.0f});
    if (!settlement)
        entity->flags |= kPartyEntityFlags;
    entity->frame.set_identity();
    entity->frame.origin = core::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
    entity->moved = true;
    party->particle_systems_dirty = true;
    party->rebuild_map_entity();

    resources::Mesh* label = create_legend_mesh(*entity);
    party->label_mesh = label;
    const float scale = party_label_scale(party->flags);
    const uint32_t colour = static_cast<uint32_t>(scale);
    // A party without a label still gets the mesh, laid out with empty text, so label_mesh is set
    // in all three cases.
    if ((party->flags & kPartyNoLabel) != 0) {
        lay_out_plain(*label, core::EngineString(), colour);
    } else if (settlement) {
        layout_map_label(label, party->get_name(), true, colour, 1.0f);
        // A settlement's name is drawn with the outline material, which replaces the plain one
        // create_legend_mesh has set.
        label->material_name = kLegendOutlineMaterial;
        label->set_material(resources::resource_manager().get_material(label->material_name));
    } else {
        lay_out_plain(*label, party->get_name(), colour);
    }
    // The label's own colour and text follow at its next update.
    party->label_dirty = true;

    // Small icons get a least size and larger ones keep their own: a radius of 0.7 becomes 1.9,
    // while 2.5 stays.
    if (entity->bounds.radius < kMinPartyEntityRadius) {
        entity->bounds.radius = kMinPartyEntityRadius;
        entity->set_cube_bounds(kMinPartyEntityRadius);
    }
    entity->owner_index = id;
    entity->kind = kMapPartyEntityKind;
    party->place_on_map();
    // Set again after place_on_map, so that the origin ends as a point with w 1 whatever the
    // placement wrote there.
    entity->frame.origin.w = 1.0f;
}

// Gives a live map event its entity and, for a battle, an icon and a caption. Other kinds get only
// the body and the frame, with no mesh added here.
void Game::create_map_event_entity(int32_t index)
{
    scene::Scene* scene = map_scene();
    if (scene == nullptr || !map_events.is_live(index))
        return;
    MapEvent& event = map_events.get(index);
    scene::Entity* entity = scene->add_entity();
    entity->flags |= kMapLayerEntityFlags;
    event.entity = entity;
    entity->collision_body = std::make_unique<resources::SphereBody>(kEventBodyRadius,
                                                                     core::Vec4{0.0f, 0.0f, 0.0f, 1.0f});
    entity->frame.set_identity();
    entity->frame.origin = core::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
    entity->moved = true;
    event.init_position();
    if (event.kind == kMapEventBattle) {
        // Both sides are tied to the event again at each scene build. A side whose party no longer
        // exists is passed over.
        for (const int32_t side : {event.party_a, event.party_b}) {
            if (Party* party = party_exists(side) ? get_party(side) : nullptr) {
                party->current_behaviour = kBehaviourInBattle;
                party->map_event = index;
            }
        }
        if (resources::Mesh* source = resources::resource_manager().get_mesh(kBattleIconMesh)) {
            std::unique_ptr<resources::Mesh> icon = source->create_copy();
            core::Position turn;
            turn.set_identity();
            // The quarter turn is applied to the copy's own vertices, so the entity's frame stays
            // unrotated.
            turn.rotate_z(core::kHalfPi);
            icon->transform(turn);
            entity->add_mesh(std::move(icon));
            // The bounds are taken after the icon is added and before the label exists, so the
            // caption does not count in them.
            entity->update_bounds();
        }
        resources::Mesh* label = create_legend_mesh(*entity);
        const Party* second = party_exists(event.party_b) ? get_party(event.party_b) : nullptr;
        // Only party_b decides the caption: the event is a siege when that party is static, and a
        // battle when it is mobile or gone.
        const bool siege = second != nullptr && second->is_static();
        const core::EngineString* found = core::language_table().find_text(
            core::EngineString(siege ? "ui_siege" : "ui_battle"));
        // The built-in English word is used when the language table has no entry for the key.
        const core::EngineString text = found != nullptr ? *found : core::EngineString(siege ? "Siege" : "Battle");
        label->clear_geometry();
        if (const ui::UiFont* font = ui::main_font()) {
            core::Vec2 extent;
            // Size and width both follow the zoom, so the caption keeps its proportions: at a
            // map_zoom of 10 the glyphs measure 6 and the text is centred between -10 and 10.
            const float glyph = kEventLabelGlyphShare * map_zoom;
            font->layout_text(kLabelBaseline, extent, text, core::Vec2(glyph, glyph), *label, kEventLabelColour,
                              -map_zoom, map_zoom, ui::kTextCentred, kLabelDepth);
        }
        // The lift raises the icon above the event's height: at a height of 2.0 it stands at 2.4.
        entity->frame.origin = core::Vec4{event.position.x, event.position.y, event.height + kEventIconLift, 1.0f};
    }
    // The owner index has meaning only together with the kind: here it counts into map_events,
    // while on a party entity it is a party id.
    entity->kind = kMapEventEntityKind;
    entity->owner_index = index;
}

}  // namespace zyn::campaign
