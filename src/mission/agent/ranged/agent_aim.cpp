// Two computations of the agent step that shape how an agent aims: the
// rider's twist, which turns a mounted agent's upper body towards where it
// looks within the limits its upper-body action allows (and out of a band
// around the horse's head for some attacks), and the aim spread and sway
// of a ranged weapon, from the weapon, the shooter's proficiency and
// skills, its movement, its turning and the time spent aiming.

#include <algorithm>
#include <array>
#include <cmath>

#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/math/math_constants.h"
#include "core/random/noise.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/agent.h"
#include "mission/agent/wielded_items.h"
#include "mission/mission.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

using core::kPi;
using core::kTwoPi;

// Twist limits (lower, upper) by aim limit class, radians. Classes 12 to
// 15 have no pair of their own and take class 0's.
struct TwistLimits {
    float lower;
    float upper;
};
constexpr std::array<TwistLimits, 12> kTwistLimitTable{{
    {0.0f, 0.0f},
    {-0.5f, kPi},
    {-1.3f, 2.8f},
    {-1.5f, 2.5f},
    {-3.0f, 1.0f},
    {-2.0f, 2.0f},
    {-1.5f, 2.4f},
    {-2.0f, 2.0f},
    {-2.0f, 2.0f},
    {-0.65f, 0.75f},
    {-1.3f, 3.0f},
    {-2.0f, 2.0f},
}};
constexpr uint32_t kAimClassShift = 12;
constexpr uint32_t kAimClassMask = 0xf;
constexpr float kLimitRate = 2.0f;  // per second, the share of the gap closed

// The band around the horse's head some attacks keep the twist out of.
struct HeadBand {
    // Filled from the front; count says how many are valid, since the zeros behind them would
    // otherwise match action 0.
    std::array<int32_t, 8> actions;
    int32_t count;
    // lo and hi are offsets from the horse's neck angle, in radians. The band counts only while
    // the look's pitch is below pitch_gate; a gate of 10 lies above any arcsine, so that band
    // holds at every valid pitch.
    float lo;
    float hi;
    float pitch_gate;
};
constexpr std::array<HeadBand, 4> kHeadBands{{
    {{132, 133, 240, 241, 245, 246, 250, 251}, 8, 0.0f, 0.6f, -0.1f},
    {{270, 271, 280, 281}, 4, -1.1f, 1.0f, -0.1f},
    {{275, 276, 285, 286}, 4, -1.16f, 1.5f, -0.1f},
    {{265, 266}, 2, -0.2f, 0.8f, 10.0f},
}};

constexpr float kCatchUpGain = 1.6f;
constexpr float kCatchUpStep = 0.4f;
constexpr float kCaughtUp = 0.01f;
constexpr int32_t kStillActions[] = {271, 276, 281, 286};
constexpr int32_t kSlowActions[] = {241, 246, 251, 266};
// A zero rate makes the step's clamp zero as well, so the twist stands still while it is catching
// up.
constexpr float kStillRate = 0.0f;
constexpr float kSlowRate = 5.0f;
constexpr float kCouchedRate = 4.0f;
constexpr float kRangedRate = 8.0f;
constexpr float kDefaultRate = 12.0f;

// Aim spread.
constexpr int32_t kRidingSkill = 23;  // also the horse archery factor of the speed terms
constexpr int32_t kHorseArcherySkill = 24;
constexpr int32_t kPowerDrawSkill = 33;
constexpr int32_t kPowerThrowSkill = 34;
constexpr int32_t kBowProficiency = 3;
constexpr int32_t kCrossbowProficiency = 4;
constexpr int32_t kThrownProficiency = 5;
constexpr int32_t kFirearmProficiency = 6;
constexpr float kSwayScale = 0.7f;
constexpr float kDrawSwayScale = 0.4f;
constexpr float kSwayGain = 1.9f;
constexpr uint64_t kLightFirearmFlags = 0x70;
// The least proficiency the crossbow-as-firearm terms divide by: at 0 the
// turn term 100 / P would have no bound.
constexpr float kLeastFirearmProficiency = 1.0f;

bool contains(const int32_t* first, const int32_t* last, int32_t action)
{
    return std::find(first, last, action) != last;
}

// Brings an angle into (-pi, pi], one full turn per pass: 3.5 becomes about -2.78.
float wrap_signed(float a)
{
    while (a > kPi)
        a -= kTwoPi;
    while (a <= -kPi)
        a += kTwoPi;
    return a;
}

// The first match wins, so the action lists come before the weapon: a slow action with a bow in
// hand turns at 5, not at 8.
float twist_rate(const Agent& agent, int32_t upper)
{
    if (contains(std::begin(kStillActions), std::end(kStillActions), upper))
        return kStillRate;
    if (contains(std::begin(kSlowActions), std::end(kSlowActions), upper))
        return kSlowRate;
    if (is_couched_lance_action(upper))
        return kCouchedRate;
    const script::ItemKind* weapon = wielded_kind(agent, 0);
    if (weapon && weapon->is_ranged_weapon())
        return kRangedRate;
    return kDefaultRate;
}

const HeadBand* head_band(int32_t upper)
{
    for (const HeadBand& band : kHeadBands) {
        if (contains(band.actions.data(), band.actions.data() + band.count, upper))
            return &band;
    }
    return nullptr;
}

// An agent without a troop counts as unskilled, and get_troop is not called for it.
float skill(const Agent& agent, int32_t number)
{
    return agent.troop >= 0 ? static_cast<float>(agent.get_troop().get_skill_level(number)) : 0.0f;
}

float proficiency(const Agent& agent, int32_t index)
{
    return agent.troop >= 0 ? agent.get_troop().proficiencies[static_cast<size_t>(index)] : 0.0f;
}

}  // namespace

// The class is four bits of the upper action's priority word, so it runs from 0 to 15: 0x5000
// gives class 5, limits -2 to 2. On foot, or with no upper action, it is 0.
int32_t aim_limit_class(const Agent& agent)
{
    const ActionChannel& upper = agent.channels[kUpperChannel];
    if (upper.action < 0 || !agent.has_mount())
        return 0;
    return static_cast<int32_t>((upper.priority_word >> kAimClassShift) & kAimClassMask);
}

// Sets riding_values.horse_turn for this step. True means the look itself lay within the limits
// and clear of the head band; the twist may still be lagging behind it.
bool Agent::update_rider_twist(float dt)
{
    RiderTwist& twist = ranged.twist;
    // The twist limits of the aim class.
    twist.aim_class = aim_limit_class(*this);
    const TwistLimits target = static_cast<size_t>(twist.aim_class) < kTwistLimitTable.size()
                                   ? kTwistLimitTable[static_cast<size_t>(twist.aim_class)]
                                   : kTwistLimitTable[0];
    // The limits ease towards the class's pair so that a change of action does not jerk the body:
    // going from class 0 to 2, a step of 0.02 s moves lower from 0 to -0.052.
    twist.lower += (target.lower - twist.lower) * kLimitRate * dt;
    twist.upper += (target.upper - twist.upper) * kLimitRate * dt;
    // The look's angle from the body.
    const float body = facing_yaw + turn_offsets[0];
    const float looked = look.yaw + turn_offsets[1];
    const float b = wrap_signed(looked - body);
    // Whether the aim lies within the limits.
    bool within = false;
    // b stays the angle looked at; c is the twist to aim for, which the limits and the head band
    // may move.
    float c = b;
    // The upper end is excluded, so once both limits have met, as class 0's do at 0, no angle is
    // within.
    if (twist.lower <= b && b < twist.upper) {
        within = true;
    } else {
        // The distance to a limit is taken the short way round. For b = -3.0 and limits -1.3 and
        // 2.8, the gaps are 1.7 and about 0.48, so the upper limit wins although its plain
        // difference is 5.8.
        auto gap = [b](float limit) {
            const float d = std::fabs(limit - b);
            return d > kPi ? kTwoPi - d : d;
        };
        c = gap(twist.lower) < gap(twist.upper) ? twist.lower : twist.upper;
    }
    // A rider's head band on the horse's neck.
    const int32_t upper = channels[kUpperChannel].action;
    if (const HeadBand* band = head_band(upper); band && has_mount()) {
        const float z = look.direction.z + turn_offsets[2];
        // The added offset can push z outside the range of asin; the band is then left out instead
        // of comparing with a NaN.
        if (z >= -1.0f && z <= 1.0f && std::asin(z) < band->pitch_gate) {
            const float neck = get_mount().action_state_decay;
            if (neck + band->lo < c && c < neck + band->hi) {
                // The sign of c picks the edge, not the nearer edge: with the neck at 0 and a band
                // of -1.1 to 1.0, c = -0.3 goes to -1.1. Clearing within makes the twist travel
                // there instead of jumping.
                c = c > 0.0f ? neck + band->hi : neck + band->lo;
                within = false;
            }
        }
    }
    // A couched lance or an aim outside the limits makes the horse turn catch up.
    if (is_couched_lance_action(upper) || !within)
        twist.catching_up = 1;
    float& value = riding_values.horse_turn;
    // The flag outlasts the step that set it, so a look that comes back within the limits is still
    // approached gradually.
    if (twist.catching_up) {
        const float r = twist_rate(*this, upper) * dt;
        // The step is proportional to the gap but capped, so the twist turns at most 0.4 times the
        // rate per second, 4.8 radians at the default rate. With dt = 0.02 the cap is 0.096. The
        // inner minimum keeps a long step from passing c. The difference is not wrapped, so going
        // from 2.5 to -2.5 passes through the front, not behind the rider.
        const float delta = std::clamp((c - value) * std::min(kCatchUpGain * r, 1.0f), -kCatchUpStep * r,
                                       kCatchUpStep * r);
        value += delta;
        // Compared with the look b, not with c: while a limit or the band holds the twist away
        // from the look, catching up goes on.
        if (std::fabs(b - value) < kCaughtUp)
            twist.catching_up = 0;
    } else {
        // Here the look is within the limits, so c equals b and the twist follows it at once.
        value = c;
    }
    value = wrap_signed(value);
    return within;
}

// Moves the stored spread and sway towards this step's targets. Both targets stay 0 when no ranged
// weapon is wielded or no attack is going on, so the values fade out after a shot.
void Agent::update_aim_spread()
{
    float c = 0.0f;
    float s = 0.0f;
    // The wielded slot itself is built only for an aim: most agents hold
    // no missile weapon, or are not shooting.
    const script::ItemKind* kind = wielded_kind(*this, 0);
    const int32_t type = kind ? kind->get_type() : -1;
    const bool ranged_type = type == script::kItemTypeBow || type == script::kItemTypeCrossbow ||
                             type == script::kItemTypeThrown || type == script::kItemTypePistol ||
                             type == script::kItemTypeMusket;
    if (ranged_type && attack.attack_phase != kAttackIdle)
        c = aim_spread_target(get_wielded_item(0), *kind, s);
    // Accuracy above 100 percent makes its term negative, and the spread must not follow it below
    // zero.
    c = std::max(c, 0.0f);
    // The spread's rate.
    float k = last_step_time;
    // In an attack a step of 0.016 s blends 0.08 of the way, or 0.16 when the spread is growing,
    // so aim is lost faster than it is regained. The sway shares this factor, although only the
    // spread decides the doubling.
    if (attack.attack_phase != kAttackIdle)
        k *= 5.0f;
    if (c > ranged.aim_spread)
        k *= 2.0f;
    // Above 1 the blend would overshoot; at 1 the values simply take their targets.
    k = std::min(k, 1.0f);
    ranged.aim_spread = (1.0f - k) * ranged.aim_spread + k * c;
    ranged.aim_sway = (1.0f - k) * ranged.aim_sway + k * s;
}

// Returns the spread as an accuracy term, a turning term and u, which gathers handling, movement
// and timing. The sway s is written only on some paths, so the caller must pass it in as 0. It is
// the movement part of the spread times smooth noise, so a shooter standing still has none, except
// with a bow held too long.
float Agent::aim_spread_target(const script::ItemSlot& weapon, const script::ItemKind& kind, float& s) const
{
    const int32_t type = kind.get_type();
    // Common terms.
    const float t = state_timers[kTimerRangedRiding].get_elapsed_seconds();
    const core::Vec3 point{t, t + 3.0f, 1.5f * t};
    const core::Vec3 n = core::gradient_noise(point, kSwayScale);
    const float sigma = kSwayGain * (n.x + n.y);
    // Turning slower than 1 costs nothing.
    const float turn = std::max(std::fabs(smoothed_turn) - 1.0f, 0.0f);
    // Accuracy 95 with a factor of 1 gives 0.95, which leaves 0.05 * 0.08 = 0.004 of spread below.
    const float a = static_cast<float>(weapon.get_accuracy()) * 0.01f * factors[kFactorRangedAccuracy];
    const float r = skill(*this, kRidingSkill);
    const float h = skill(*this, kHorseArcherySkill);
    const bool mounted = has_mount();
    // A rider is measured by the mount's speed along one axis, a walker by the speed over both,
    // with 2 added while off the ground.
    float v = 0.0f;
    if (mounted)
        v = std::fabs(get_mount().local_speed[1]);
    else
        v = std::sqrt(local_speed[0] * local_speed[0] + local_speed[1] * local_speed[1]) + (grounded ? 0.0f : 2.0f);
    const float airborne = mounted && !grounded ? 6.0f : 0.0f;
    const float thrust = static_cast<float>(weapon.get_damage(true));
    const float difficulty = static_cast<float>(weapon.get_difficulty());

    if (type == script::kItemTypeBow) {
        // A bow's spread.
        const float p = proficiency(*this, kBowProficiency) + 20.0f * skill(*this, kPowerDrawSkill);
        // d is what the bow demands and p what the archer brings. Thrust 20 and difficulty 3 make
        // d = 260; proficiency 150 with skill 3 makes p = 210, so u starts at (310 - 210) *
        // 0.00006 = 0.006.
        const float d = 8.0f * thrust + 10.0f * difficulty + 70.0f;
        float u = std::max(0.0f, (d + 50.0f - p) * 0.00006f);
        if (mounted && v + airborne > 1.0f) {
            // The skills multiply one another, so a riding skill of 0 cancels the whole relief.
            // With v = 5, h = 3, r = 4 and p = 210, 8 - 5.248 leaves x at about 0.022 and b at
            // about 0.015.
            const float x = std::max(0.0f, (v + airborne + 3.0f - (h + 5.0f) * (p + 200.0f) * r * 0.0004f) * 0.008f);
            const float b = 4.0f / (r + 4.0f) * x * 1.4f;
            u += b;
            s = b * sigma;
        } else if (!mounted && v > 0.0f) {
            const float b = (v + 3.0f) / (p + 1000.0f) * 50.0f * 1.4f;
            u += b;
            s = b * sigma;
        }
        // The seconds a full draw takes, 1.25 at a speed factor of 1. Until then the spread
        // carries the undrawn share, less 0.001 per point of p.
        const float draw = 1.25f / get_weapon_speed_factor(0, false);
        if (t < draw) {
            u += std::max(0.0f, (draw - t) / draw - 0.001f * p);
        } else {
            // How long the draw is held steady: p = 210 and d = 260 give 0.8 s after the draw, and
            // even a weak archer gets 0.3 s.
            const float hold = std::max((p - 0.5f * d) * 0.01f, 0.3f) + draw;
            if (t > hold) {
                // Fatigue grows to its full size over 2.5 s and scales with the bow's demand.
                const float f = std::min((t - hold) * 0.4f, 1.0f);
                const float g = f * d * 0.0006f;
                u += 0.5f * g;
                const core::Vec3 m = core::gradient_noise(point, kDrawSwayScale);
                s += g * std::max(0.5f * (m.x + m.y), -0.5f);
            }
        }
        return (1.0f - a) * 0.08f + 0.5f * std::max(0.0f, 100.0f / (p + 100.0f) * turn) + u;
    }
    if (type == script::kItemTypeThrown) {
        // A thrown weapon's spread.
        const float p = proficiency(*this, kThrownProficiency) + 20.0f * skill(*this, kPowerThrowSkill);
        // Thrust 30 and difficulty 2 ask for (30 + 10 + 30) * 8 = 560, so p = 200 leaves 360 *
        // 0.00012 = 0.043.
        float u = std::max(0.0f, ((thrust + 5.0f * difficulty + 30.0f) * 8.0f - p) * 0.00012f);
        const float moving = v + airborne;
        if (mounted && moving > 1.0f) {
            const float x = std::max(0.0f, (moving + 5.0f - (h + 5.0f) * (p + 200.0f) * r * 0.0004f) * 0.004f);
            const float b = 4.0f / (r + 4.0f) * x * 1.4f;
            u += b;
            s = b * sigma;
        } else if (!mounted && v > 0.0f) {
            const float b = (v + 3.0f) / (p + 50.0f) * 0.8f * 1.4f;
            u += b;
            s = b * sigma;
        }
        return (1.0f - a) * 0.08f + 0.3f * std::max(0.0f, 100.0f / (p + 100.0f) * turn) + u;
    }
    // Crossbows and firearms; a loaded weapon holding its whole
    // ammunition aims without spread.
    const float p = proficiency(*this, type == script::kItemTypeCrossbow ? kCrossbowProficiency : kFirearmProficiency);
    const script::ItemSlot* held = wielded_slot(*this, 0);
    // The comparison comes down to no round being used. Returning here skips the movement and
    // turning terms, so both values fade to 0.
    if (held && held->get_max_ammo() == held->get_max_ammo() - held->get_used_amount()) {
        s = 0.0f;
        return 0.0f;
    }
    const float q = p + 100.0f;
    // The first term is the time needed to settle the aim: at q = 200 it falls from 0.6 to 0 in
    // 0.3 s.
    float u = std::max(0.0f, 0.6f - q * t * 0.01f) + std::max(0.0f, (2.0f * thrust + 100.0f - p) * 0.0001f);
    const bool firearm_rules = config::settings::battle.bUseCrossbowAsFirearm;
    const bool light = (kind.flags & kLightFirearmFlags) != 0;
    const float bounded_p = std::max(p, kLeastFirearmProficiency);
    const float moving = v + airborne;
    if (mounted && moving > 1.0f) {
        const float x = std::max(0.0f, (moving + 5.0f - (h + 5.0f) * (r + 2.0f) * (p + 150.0f) * 0.0004f) * 0.005f);
        const float b = 4.0f / (r + 4.0f) * x * 1.4f;
        u += b;
        s = b * sigma;
    } else if (!mounted && v > 0.01f) {
        float b = 0.0f;
        if (firearm_rules) {
            const float k = light ? 2.0f : 6.0f;
            // Proficiency first cancels some speed, then divides the rest: v = 4 and p = 200 give
            // 2 * 6 / 200 * 1.4 = 0.084, or 0.028 for a light weapon. The clamp keeps speeds below
            // 0.01 * p from lowering the spread.
            b = std::clamp((v - 0.01f * p) * k / bounded_p * 1.4f, 0.0f, 1.0f);
        } else {
            b = (v + 3.0f) * 3.0f / q * 1.4f;
        }
        u += b;
        s = b * sigma;
    }
    if (!firearm_rules)
        return (1.0f - a) * 0.08f + 0.35f * std::max(0.0f, 100.0f / q * turn) + u;
    // The weight of missing accuracy. In single player it is a little lower for the player, and at
    // least about twelve times higher for agents whose relation to him is -1, if the setting is
    // not negative.
    float w = 0.08f;
    const Mission& m = *mission();
    if (core::game_context().is_single_player()) {
        if (m.player_agent == id())
            w = 0.065f;
        else if (m.is_live_agent(m.player_agent) && m.get_agent_relation(id(), m.player_agent) == -1)
            w = 1.0f + 0.012f * static_cast<float>(config::settings::battle_ai.iReduceBattleAi);
    }
    const float k2 = light ? 0.2f : 0.65f;
    return (1.0f - a) * w + k2 * std::max(0.0f, 100.0f / bounded_p * turn) + u;
}

}  // namespace zyn::mission
