// The mission's answers to scripts that reach past one agent: how many
// hostile men are after an agent, a division's order target put on the
// ground under a point, and the rain, snow and fog a script forces on the
// running battle.

#include <vector>

#include "mission/mission.h"
#include "scene/scene.h"
#include "script/records/skybox.h"

namespace zyn::mission {

namespace {

constexpr int32_t kRelationEnemy = -1;
constexpr int32_t kOvercastSkyClass = 3;       // heavy weather: the darkest skies match
constexpr float kOvercastFromStrength = 0.5f;  // stronger than half turns the sky overcast
constexpr float kFogFactor = 1.0f;

}  // namespace

int32_t Mission::count_hostile_pursuers(int32_t agent) const
{
    int32_t count = 0;
    for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use(); agent_pool.next_live_index(id)) {
        const Agent& other = get_agent(id);
        if (!other.is_human() || other.ai.combat_target != agent || get_agent_relation(agent, id) != kRelationEnemy)
            continue;
        // A rider bears down twice as hard: man and horse.
        count += other.has_mount() ? 2 : 1;
    }
    return count;
}

void Mission::set_division_order_target(int32_t command_group, int32_t division, const core::Vec4& point)
{
    const scene::NavFace* face = scene ? scene->find_nav_face(point.to_vec3()) : nullptr;
    const core::Vec4 target = clamp_to_movement_area(point);
    Team& team = get_team(command_group);
    if (division >= 0 && division < kTeamDivisionCount) {
        team.get_division(division).set_order_target(face, target, core::Vec4{});
        return;
    }
    for (int32_t d = 0; d < kTeamDivisionCount; ++d)
        team.get_division(d).set_order_target(face, target, core::Vec4{});
}

void Mission::force_precipitation(int32_t kind, float strength)
{
    weather.precipitation = kind;
    weather.precipitation_strength = strength;
    if (kind != scene::Weather::kPrecipitationNone && strength > kOvercastFromStrength)
        weather.sky_class = kOvercastSkyClass;
}

void Mission::force_fog(float distance, uint32_t colour)
{
    weather.fog_distance = distance;
    std::vector<script::Skybox>& skies = script::skyboxes();
    script::Skybox* sky = weather.skybox >= 0 && weather.skybox < static_cast<int32_t>(skies.size())
                              ? &skies[static_cast<size_t>(weather.skybox)]
                              : nullptr;
    // The sky record keeps the colour for later missions too, as a campaign override does.
    if (colour != 0 && sky)
        sky->packed_color = colour;
    if (scene)
        scene->set_fog(kFogFactor, distance, sky ? sky->packed_color : colour);
}

}  // namespace zyn::mission
