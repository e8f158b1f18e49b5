/*
 * Fades, colours and places the aiming marks of the battle view: crosshair parts for ranged
 * weapons, one direction arrow for melee weapons. Each call of update_crosshair starts from zeroed
 * targets, lets choose_targets raise those the player's state calls for, and moves the stored
 * opacities towards them before colouring and placing the entities. The opacities live in the
 * BattleViewState between calls, so a mark that loses its target fades out over several frames.
 * All marks share one index range, crosshair parts first and arrows after them.
 */
#include "windows/battle/pointers/crosshair.h"

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "input/game_keys.h"
#include "mission/agent/agent.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/mission.h"
#include "resources/meshes/mesh.h"
#include "scene/entities/entity.h"
#include "script/items/item_kind.h"
#include "windows/battle/input/battle_game_keys.h"

namespace zyn::windows {

namespace {

// Opacity lost per second: a crosshair part falls from 1 to 0 in 2 seconds, an arrow in 0.4.
constexpr float kCrosshairFadeRate = 0.5f;
constexpr float kArrowFadeRate = 2.5f;
constexpr float kIndicatorRiseFactor = 1.2f;
// The colours leave the top byte clear, because indicator_colour ors the alpha into it.
constexpr uint32_t kCrosshairAlertRgb = 0xFF0000;
constexpr uint32_t kCrosshairSnowRgb = 0xC05005;
constexpr uint32_t kCrosshairRgb = 0xFFFFFF;
constexpr uint32_t kArrowAlertRgb = 0x33AAFF;
constexpr uint32_t kArrowRgb = 0xFFBB11;
constexpr float kIndicatorDepth = 5.0f;
constexpr float kIndicatorScaleBase = 0.64f;
constexpr float kIndicatorScaleRate = 7.14f;
constexpr float kIndicatorScaleOffset = 4.7f;
constexpr float kCrosshairSideAngle = 2.26893f;  // 130 degrees
constexpr float kIndicatorDegreesToRadians = 0.0174533f;
constexpr float kAimBlendLimit = 0.1f;
constexpr int32_t kAimActions[] = {132, 133, 476};

struct ArrowOffset {
    float x, y;
};
// Indexed by the distance from kIndicatorArrowUp: above, right, below, left. The side arrows sit
// slightly below the centre.
constexpr std::array<ArrowOffset, 4> kArrowOffsets = {
    {{0.0f, 0.075f}, {0.15f, -0.025f}, {0.0f, -0.075f}, {-0.15f, -0.025f}}};

[[nodiscard]] bool is_crosshair(int32_t indicator) { return indicator < kCrosshairPartCount; }

[[nodiscard]] bool is_ranged_type(int32_t type)
{
    return type == script::kItemTypeBow || type == script::kItemTypeCrossbow || type == script::kItemTypeThrown ||
           type == script::kItemTypePistol || type == script::kItemTypeMusket;
}

[[nodiscard]] bool is_melee_type(int32_t type)
{
    return type == script::kItemTypeOneHanded || type == script::kItemTypeTwoHanded || type == script::kItemTypePolearm;
}

// The index is not checked, so it must lie in 0 to kIndicatorCount - 1. The result can be null,
// which callers test for.
[[nodiscard]] scene::Entity* indicator_entity(mission::Mission& mission, int32_t indicator)
{
    if (is_crosshair(indicator))
        return mission.crosshair_entities[static_cast<size_t>(indicator)];
    return mission.arrow_entities[static_cast<size_t>(indicator - kCrosshairPartCount)];
}

// Hides the crosshair while the upper body plays one of kAimActions with a blend weight above 0.1;
// at exactly 0.1 it still shows.
[[nodiscard]] bool aiming_blocked(const mission::Agent& agent)
{
    const int32_t upper = agent.channels[mission::kUpperChannel].action;
    const bool aiming = std::find(std::begin(kAimActions), std::end(kAimActions), upper) != std::end(kAimActions);
    return aiming && agent.upper_blend_weight > kAimBlendLimit;
}

// The arrow of the attack the game would choose against the nearest enemy; -1 none.
[[nodiscard]] int32_t automatic_arrow(const mission::Agent& agent)
{
    const int32_t enemy = agent.find_attack_target();
    if (enemy < 0)
        return -1;
    return arrow_of_direction(agent.choose_player_attack_direction(enemy));
}

// Expects targets zeroed by the caller: each early return leaves them so, which makes the marks
// fade out. At most one arrow is raised.
void choose_targets(const mission::Agent& agent, std::array<float, kIndicatorCount>& targets, bool& alert)
{
    const script::ItemKind* weapon = agent.get_wielded_item(0).find_kind();
    if (agent.health <= 0.0f || !weapon || input::is_game_key_down(kKeyFreeLook))
        return;
    const int32_t type = weapon->get_type();
    const config::settings::BattleSettings& battle = config::settings::battle;
    if (is_ranged_type(type)) {
        if (!battle.bShowReticle || aiming_blocked(agent))
            return;
        // The rider's shooting sectors are not kept by the mount coupling
        // yet: a rider aims as one on foot.
        for (int32_t i = 0; i < kCrosshairPartCount; ++i)
            targets[static_cast<size_t>(i)] = kCrosshairShown;
        return;
    }
    if (!is_melee_type(type))
        return;
    int32_t arrow = -1;
    if (battle.bShowAttackDirection) {
        const int32_t action = agent.channels[mission::kUpperChannel].action;
        const mission::ActionPhase defend = mission::decode_defend_action(action);
        if (mission::is_attack_ready_action(action)) {
            // An attack being readied shows its own direction, and is tested before the defence
            // and the automatic choice.
            arrow = arrow_of_direction(agent.attack.direction);
        } else if (defend.direction >= 0 && defend.direction <= 4) {
            // Direction 4 also raises the alert but maps to no arrow, so it only recolours arrows
            // that are still fading out.
            alert = true;
            arrow = arrow_of_direction(defend.direction);
        } else {
            arrow = automatic_arrow(agent);
        }
    } else if (agent.get_attack_control() == 0) {
        // With the direction option off, the arrow appears only under attack control 0, and then
        // shows the automatic choice.
        arrow = automatic_arrow(agent);
    }
    if (arrow >= 0)
        targets[static_cast<size_t>(arrow)] = kArrowShown;
}

[[nodiscard]] bool crosshair_allowed()
{
    // Multiplayer servers decide for their clients; the option is not kept yet.
    if (core::game_context().is_single_player())
        return config::settings::battle.bShowCrosshair;
    return true;
}

}  // namespace

// Moves the opacity one step towards the target and clamps there, so a long frame cannot
// overshoot. Rising is 1.2 times as fast as falling: an arrow at 0.2 with target 0.5 gains 0.05 *
// 2.5 * 1.2 = 0.15 in 0.05 seconds and reaches 0.35.
float fade_indicator(int32_t indicator, float opacity, float target, float seconds)
{
    const float rate = is_crosshair(indicator) ? kCrosshairFadeRate : kArrowFadeRate;
    if (opacity < target)
        return std::min(opacity + seconds * rate * kIndicatorRiseFactor, target);
    if (opacity > target)
        return std::max(opacity - seconds * rate, target);
    return opacity;
}

// Packs alpha into the top byte above the RGB. The fraction is cut off, so opacity 0.5 gives 127
// (0x7F). Opacity must stay within 0 to 1, since the mask would wrap a larger value round to a
// faint one.
uint32_t indicator_colour(int32_t indicator, float opacity, bool alert, bool snowy)
{
    const uint32_t alpha = static_cast<uint32_t>(static_cast<int32_t>(opacity * 255.0f)) & 0xFF;
    uint32_t rgb = kArrowRgb;
    if (is_crosshair(indicator))
        rgb = alert ? kCrosshairAlertRgb : (snowy ? kCrosshairSnowRgb : kCrosshairRgb);
    else if (alert)
        rgb = kArrowAlertRgb;
    return alpha << 24 | rgb;
}

int32_t arrow_of_direction(int32_t direction)
{
    constexpr int32_t kArrows[] = {kIndicatorArrowDown, kIndicatorArrowRight, kIndicatorArrowLeft, kIndicatorArrowUp};
    return direction >= 0 && direction < 4 ? kArrows[direction] : -1;
}

// Turns an angle in radians into a distance on the view plane; a spread of half the field of view
// gives 0.5. At 90 degrees, a spread of 0.05 gives about 0.025. The field of view must lie
// strictly between 0 and 180 degrees.
float crosshair_spread(float spread_angle, float field_of_view_degrees)
{
    return std::tan(spread_angle) * 0.5f / std::tan(field_of_view_degrees * kIndicatorDegreesToRadians * 0.5f);
}

core::Position indicator_frame(int32_t indicator, const core::Position& camera_frame, float projection_angle,
                               float spread)
{
    float x = 0.0f;
    float y = 0.0f;
    switch (indicator) {
    case kIndicatorCrosshairUp:
        y = spread;
        break;
    case kIndicatorCrosshairLeft:
        // The sine of 130 degrees is about 0.77 and the cosine about -0.64, so both side parts lie
        // below the centre: spread 0.1 puts this one near (-0.077, -0.064).
        x = -spread * std::sin(kCrosshairSideAngle);
        y = spread * std::cos(kCrosshairSideAngle);
        break;
    case kIndicatorCrosshairRight:
        x = spread * std::sin(kCrosshairSideAngle);
        y = spread * std::cos(kCrosshairSideAngle);
        break;
    default: {
        const ArrowOffset& offset = kArrowOffsets[static_cast<size_t>(indicator - kIndicatorArrowUp)];
        x = offset.x;
        y = offset.y;
        break;
    }
    }
    // Size and offsets share this factor, so the layout scales as a whole. It is 4.7 at a
    // projection angle of 0.64 and about 7.27 at 1.0.
    const float k = (projection_angle - kIndicatorScaleBase) * kIndicatorScaleRate + kIndicatorScaleOffset;
    core::Position placed;
    placed.s = camera_frame.s * k;
    placed.f = camera_frame.f * k;
    placed.u = camera_frame.u * k;
    placed.origin = camera_frame.origin - camera_frame.u * kIndicatorDepth +
                    (camera_frame.s * x + camera_frame.f * y) * k;
    return placed;
}

void update_crosshair(mission::Mission& mission, BattleViewState& view, const core::Camera& camera,
                      const CrosshairFrame& frame)
{
    std::array<float, kIndicatorCount> targets{};
    bool alert = false;
    const bool live = mission.is_live_agent(mission.player_agent);
    for (int32_t i = 0; i < kIndicatorCount; ++i)
        if (scene::Entity* entity = indicator_entity(mission, i))
            entity->visible = false;
    float spread_angle = 0.0f;
    if (live) {
        const mission::Agent& agent = mission.get_player_agent();
        choose_targets(agent, targets, alert);
        spread_angle = agent.ranged.aim_spread + agent.ranged.aim_sway;
    }
    const bool crosshair = crosshair_allowed();
    const float spread = crosshair_spread(spread_angle, view.field_of_view);
    for (int32_t i = 0; i < kIndicatorCount; ++i) {
        float& opacity = view.indicator_opacity[static_cast<size_t>(i)];
        // Fading runs before the entity test, so the stored opacity advances even for a mark
        // without an entity.
        opacity = fade_indicator(i, opacity, targets[static_cast<size_t>(i)], frame.frame_seconds);
        scene::Entity* entity = indicator_entity(mission, i);
        if (!entity)
            continue;
        const uint32_t colour = indicator_colour(i, opacity, alert, frame.snowy);
        for (const std::unique_ptr<resources::Mesh>& mesh : entity->meshes)
            mesh->set_color(colour);
        // Tests the packed alpha, so an opacity below 1/255 counts as hidden. The crosshair option
        // does not affect arrows.
        entity->visible = (colour >> 24) > 0 && (crosshair || !is_crosshair(i));
        // Without a live player the marks are no longer moved: they fade out where they were last
        // placed.
        if (entity->visible && live)
            entity->set_frame_scaled(indicator_frame(i, camera.frame, camera.field_of_view, spread),
                                     core::Vec3{1.0f, 1.0f, 1.0f});
    }
}

}  // namespace zyn::windows
