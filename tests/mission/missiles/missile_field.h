#pragma once
// What missile tests fly over and shoot: a flat terrain grid of 200 m
// square around the origin on the mission's scene, the water far below,
// and a bow with its arrows as the module's item records.

#include <memory>

#include "mission/mission.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_grid.h"
#include "script/items/item_kind.h"
#include "script/record_fixture.h"

namespace zyn::mission {

inline void lay_flat_missile_field(Mission& m)
{
    m.water_level = -50.0f;
    m.scene->terrain_grid = std::make_unique<scene::TerrainGrid>();
    scene::TerrainGrid& ground = *m.scene->terrain_grid;
    ground.cell_size = 2.0f;
    ground.origin_x = -100.0f;
    ground.origin_y = -100.0f;
    ground.init(100, 100);
}

inline script::ItemText make_test_bow()
{
    script::ItemText bow;
    bow.id = "itm_bow";
    bow.flags = script::kItemTypeBow;
    bow.thrust_damage = 20;
    return bow;
}

inline script::ItemText make_test_arrows()
{
    script::ItemText arrows;
    arrows.id = "itm_arrows";
    arrows.flags = script::kItemTypeArrows;
    arrows.max_ammo = 30;
    arrows.weapon_length = 100;
    arrows.thrust_damage = 5;
    return arrows;
}

}  // namespace zyn::mission
