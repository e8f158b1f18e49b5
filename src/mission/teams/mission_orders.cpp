// The 27 orders a commander gives its divisions, and where they are heard.
// An order changes the division record; unless on a client it then prods
// the division's agents (weapons chosen again, volleys, a fresh behaviour
// within one to two seconds), since the server owns the agents' decisions.

#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "core/random/random_draws.h"
#include "mission/mission.h"
#include "mission/network/network_players.h"
#include "mission/teams/order_message.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

// The values are an index shared with order_message.cpp: build_text picks the spoken line from
// kOrderLines by the order's number, so a renumbered order would announce another order's words.
// The ranges 18..21 and 22..26 must also stay contiguous, because apply_order subtracts their
// first value.
enum Order : int32_t {
    kOrderHoldPosition = 0,
    kOrderFollowMe = 1,
    kOrderCharge = 2,
    kOrderMount = 3,
    kOrderDismount = 4,
    kOrderAdvance = 5,
    kOrderFallBack = 6,
    kOrderStandCloser = 7,
    kOrderSpreadOut = 8,
    kOrderBluntWeapons = 9,
    kOrderAnyWeapon = 10,
    kOrderStandGround = 11,
    kOrderHoldFire = 12,
    kOrderFireAtWill = 13,
    kOrderRetreat = 14,
    kOrderMeleeWeapons = 15,
    kOrderRangedWeapons = 16,
    kOrderFireAtMyCommand = 17,
    kOrderAllFireNow = 18,  // ..21: left, middle, right
    kOrderRightFireNow = 21,
    kOrderFormOneRow = 22,  // ..26: two to five rows
};

// Division::fire_order, and the value the fire orders work with.
constexpr int32_t kFireAtWill = 0;
constexpr int32_t kHoldFire = 1;
// Under bUseAdvancedFormation this clears free_fire just as kHoldFire does; only the classic
// branch stores it as a value of its own.
constexpr int32_t kFireAtMyCommand = 2;

// Division::riding_order and Division::weapon_order.
constexpr int32_t kRideMount = 1;
constexpr int32_t kRideDismount = 2;
constexpr int32_t kWeaponsAny = 0;
constexpr int32_t kWeaponsBlunt = 1;
constexpr int32_t kWeaponsMelee = 2;
constexpr int32_t kWeaponsRanged = 3;

constexpr int32_t kRangedBehaviour = 5;
constexpr int32_t kRangedMountedBehaviour = 6;
constexpr int32_t kMissileWeaponClass = 2;
constexpr int32_t kNoAiWeaponChoice = -1;

constexpr float kStepLength = 7.0f;  // advance and fall back, units along the facing
constexpr float kMovementAreaMargin = 15.0f;
// An aim timer is set back from this value, so it may start below zero and count up to it.
constexpr float kVolleyReadyTime = 0.3f;         // seconds until a volley's shooters may loose
constexpr float kForgottenBehaviour = 10000.0f;  // seconds: chooses a behaviour at the next think
constexpr float kReconsiderTime = 1.0f;          // the division reconsiders within 1 to 2 s

bool is_ranged_behaviour(int32_t behaviour)
{
    return behaviour == kRangedBehaviour || behaviour == kRangedMountedBehaviour;
}

}  // namespace

// Moves x and y at least kMovementAreaMargin inside inner_bounds, which holds the minimum x and y,
// then the maximum x and y. With x bounds 0 and 200, x = 4 becomes 15 and x = 198 becomes 185. The
// other components pass through unchanged. update_divisions uses it too, so a followed commander
// near the edge does not pull the target out of the area.
core::Vec4 Mission::clamp_to_movement_area(const core::Vec4& point) const
{
    core::Vec4 clamped = point;
    if (clamped.x < inner_bounds[0] + kMovementAreaMargin)
        clamped.x = inner_bounds[0] + kMovementAreaMargin;
    else if (clamped.x > inner_bounds[2] - kMovementAreaMargin)
        clamped.x = inner_bounds[2] - kMovementAreaMargin;
    if (clamped.y < inner_bounds[1] + kMovementAreaMargin)
        clamped.y = inner_bounds[1] + kMovementAreaMargin;
    else if (clamped.y > inner_bounds[3] - kMovementAreaMargin)
        clamped.y = inner_bounds[3] - kMovementAreaMargin;
    return clamped;
}

namespace {

// The division's alive AI soldiers other than the player's agent, which
// the server's orders act on.
template <class Visit>
void for_each_ordered_member(Mission& m, int32_t command_group, int32_t division, Visit visit)
{
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        Agent& agent = m.get_agent(id);
        // The player's own agent keeps its weapon choice and aim timer here, though the closing
        // loop of apply_order does include it.
        if (agent.is_alive() && agent.is_ai() && id != m.player_agent &&
            agent.get_command_group_index() == command_group && agent.get_division() == division)
            visit(agent);
    }
}

// The agent forgets its weapon choice, chooses again and reconsiders its behaviour at once.
void refresh_weapons(Agent& agent)
{
    agent.ai_target_value = kNoAiWeaponChoice;
    agent.order_flag = 1;
    agent.ai.behaviour_period = 0.0f;
}

// On a client this does nothing; the caller has already written the order into the division
// record, which both sides keep.
void refresh_division_weapons(Mission& m, int32_t command_group, int32_t division)
{
    if (core::game_context().is_client())
        return;
    for_each_ordered_member(m, command_group, division, refresh_weapons);
}

// Has two exclusive modes. The advanced one writes only free_fire and leaves fire_order alone; the
// classic one writes only fire_order. The four volley orders arrive here as kHoldFire, so they
// take the same path as a plain hold fire.
void apply_fire_order(Mission& m, int32_t command_group, int32_t division, int32_t value)
{
    Division& record = m.get_team(command_group).get_division(division);
    const bool client = core::game_context().is_client();
    if (config::settings::battle_ai.bUseAdvancedFormation) {
        record.free_fire = value == kFireAtWill ? 1 : 0;
        if (value != kHoldFire || client)
            return;
        for_each_ordered_member(m, command_group, division, [](Agent& agent) {
            // The random draw staggers the shots. A draw of 0.8 sets the timer to -0.5, so it
            // reaches 0.3 after 0.8 s, while a draw of 0.1 needs only 0.1 s.
            agent.ai.aim_timer.set_elapsed(kVolleyReadyTime - core::random_unit_float());
        });
        return;
    }
    record.fire_order = value;
    if (client)
        return;
    for_each_ordered_member(m, command_group, division, [value](Agent& agent) {
        const bool ranged = is_ranged_behaviour(agent.ai.behaviour);
        // Only agents whose present behaviour contradicts the order count: shooters told to hold,
        // or others with a usable missile weapon told to fire at will. A shooter told to fire at
        // will just has its weapon choice refreshed, as has everyone under kFireAtMyCommand.
        const bool reconsiders = (value == kHoldFire && ranged) ||
                                 (value == kFireAtWill && !ranged && agent.has_usable_weapon(kMissileWeaponClass));
        if (reconsiders)
            agent.ai.behaviour_timer.set_elapsed(kForgottenBehaviour);
        else
            refresh_weapons(agent);
    });
}

}  // namespace

// Changes one division's record on server and client alike, then on the server restarts the
// behaviour timers of its agents. An order outside 0..26 is a fatal error. Linked divisions are
// not changed along with it; issue_order calls this once for each division the agent commands.
void Mission::apply_order(int32_t command_group, int32_t division, int32_t order)
{
    if (order < 0 || order >= kOrderCount)
        core::fatal_error("invalid order type %d", order);
    const bool client = core::game_context().is_client();
    Team& team = get_team(command_group);
    Division& record = team.get_division(division);
    switch (order) {
    case kOrderHoldPosition:
        // Only here does the target move to the commander, with zero velocity because the division
        // is to stay. On a client, or without a live commander, the old target remains and just
        // the movement order changes.
        if (!client && is_live_agent(record.commander)) {
            Agent& commander = get_agent(record.commander);
            record.set_order_target(commander.update_nav_face(), clamp_to_movement_area(commander.position),
                                    core::Vec4{});
        }
        record.movement_order = kMoveHoldPosition;
        break;
    case kOrderFollowMe:
        // No target is set here: update_divisions moves it every frame while this order stands,
        // following last_commander.
        record.movement_order = kMoveFollowCommander;
        break;
    case kOrderCharge:
        record.movement_order = kMoveCharge;
        break;
    case kOrderMount:
        record.riding_order = kRideMount;
        break;
    case kOrderDismount:
        record.riding_order = kRideDismount;
        break;
    case kOrderAdvance:
    case kOrderFallBack: {
        // A division in a formation steps along the facing of its lead, so linked divisions move
        // in the same direction. Without a link the lead is the division itself.
        const Division& lead = team.get_division(team.resolve_division(division));
        core::Vec4 point;
        if (order == kOrderAdvance) {
            // A charging division ignores the advance and goes on charging; this leaves the
            // switch, so the timers below are still restarted.
            if (record.movement_order == kMoveCharge)
                break;
            // Starts from the lead's target, not this division's own. With the lead at y = 40
            // facing +y, the new target is y = 47.
            point = lead.target_position + lead.facing * kStepLength;
        } else {
            // A charging division has no target of its own yet: it falls
            // back from where its members are, when it has any.
            if (record.movement_order == kMoveCharge && record.centroid_valid &&
                is_inside_scene(record.member_centroid))
                record.target_position = record.member_centroid;
            // Starts from the division's own target, which for a charging division may just have
            // been replaced by its centroid.
            point = record.target_position - lead.facing * kStepLength;
        }
        point = clamp_to_movement_area(point);
        // Tested after the clamp, since the movement area and the scene are separate limits. On
        // failure the movement order stays as it was.
        if (!is_inside_scene(point))
            break;
        record.set_order_target(scene ? scene->find_nav_face(point.to_vec3()) : nullptr, point, core::Vec4{});
        // Ends following or charging; otherwise update_divisions would draw a following division's
        // target back to its commander on the next frame.
        record.movement_order = kMoveHoldPosition;
        break;
    }
    case kOrderStandCloser:
        record.change_spacing(-1);
        break;
    case kOrderSpreadOut:
        record.change_spacing(1);
        break;
    case kOrderBluntWeapons:
    case kOrderAnyWeapon:
    case kOrderMeleeWeapons:
    case kOrderRangedWeapons:
        record.weapon_order = order == kOrderBluntWeapons   ? kWeaponsBlunt
                              : order == kOrderAnyWeapon    ? kWeaponsAny
                              : order == kOrderMeleeWeapons ? kWeaponsMelee
                                                            : kWeaponsRanged;
        refresh_division_weapons(*this, command_group, division);
        break;
    case kOrderStandGround:
        record.movement_order = kMoveStandGround;
        break;
    case kOrderHoldFire:
        apply_fire_order(*this, command_group, division, kHoldFire);
        break;
    case kOrderFireAtWill:
        apply_fire_order(*this, command_group, division, kFireAtWill);
        break;
    case kOrderRetreat:
        record.movement_order = kMoveRetreat;
        break;
    case kOrderFireAtMyCommand:
        apply_fire_order(*this, command_group, division, kFireAtMyCommand);
        break;
    default:
        if (order >= kOrderAllFireNow && order <= kOrderRightFireNow) {
            // Order 20 restarts timer 20 - 18 = 2. The division is then put on hold fire, so a
            // volley also ends firing at will.
            record.volley_timers[static_cast<size_t>(order - kOrderAllFireNow)].reset();
            apply_fire_order(*this, command_group, division, kHoldFire);
        } else {
            // Order 24 gives 24 - 22 + 1 = 3 rows. place_division_members reads rows from the
            // formation's lead, and only under bUseAdvancedFormation.
            record.rows = order - kOrderFormOneRow + 1;
        }
        break;
    }
    if (client)
        return;
    // Runs after the switch, so this timer and period replace those set by the fire and weapon
    // helpers. The separate draw for each agent spreads the division's decisions over a second.
    for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use(); agent_pool.next_live_index(id)) {
        Agent& agent = get_agent(id);
        if (agent.get_command_group_index() != command_group || agent.get_division() != division)
            continue;
        agent.ai.behaviour_timer.reset();
        agent.ai.behaviour_period = kReconsiderTime + core::random_unit_float();
    }
}

// Applies the order to each division whose current commander is this agent, then announces it once
// for all of them. An agent that is not live gives no order.
void Mission::issue_order(int32_t agent, int32_t order)
{
    if (!is_live_agent(agent))
        return;
    const bool client = core::game_context().is_client();
    Agent& commander = get_agent(agent);
    const int32_t group = commander.get_command_group_index();
    if (!client)
        commander.clear_orphan_division_members();
    Team& team = get_team(group);
    for (int32_t d = 0; d < static_cast<int32_t>(team.divisions.size()); ++d) {
        if (team.get_division(d).commander == agent)
            apply_order(group, d, order);
    }
    // The -1 makes announce_order list the commanded divisions itself. A client skips this, as it
    // shows the line the server sends.
    if (!client)
        announce_order(group, -1, agent, order);
}

void Mission::announce_order(int32_t command_group, int32_t division, int32_t agent, int32_t order)
{
    OrderMessage message;
    // Without a live agent, player and team stay -1, so a server neither shows the line nor sends
    // it.
    if (is_live_agent(agent)) {
        message.player = get_agent(agent).network_player;
        message.team = get_agent(agent).team;
    }
    message.agent = agent;
    message.kind = kOrderMessageOrder;
    // The order must go in first: build_group_list skips the first value and reads the rest as
    // divisions.
    message.add_value(order);
    // A number past the real divisions stands for everyone and is sent as -1.
    if (division >= kTeamDivisionCount)
        message.add_value(-1);
    else if (division >= 0)
        message.add_value(division);
    else
        get_team(command_group).list_commanded_divisions(agent, message);
    message.display();
}

}  // namespace zyn::mission
