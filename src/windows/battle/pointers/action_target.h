#pragma once
// The action target: what lies in front of the player's agent that it can
// act on (a person to talk to, a horse to mount, dismounting, a chest, an
// item on the ground, the leave area, a usable or destructible prop),
// whether it can be acted on now, and its prompt in the tooltip near the
// screen's centre. The same look also gives the zoomed view's focus and
// places the order flag.

#include <array>
#include <cstdint>

#include "core/text/engine_string.h"
#include "windows/battle/battle_view_state.h"

namespace zyn::mission {
class Mission;
}
namespace zyn::mission {
class MissionObject;
}
namespace zyn::scene {
class Site;
}
namespace zyn::campaign {
struct GameMenuItem;
}

namespace zyn::windows {

constexpr int32_t kTargetKindCount = 11;

// What the rules need to know of a chosen target.
struct TargetReach {
    int32_t kind = kTargetNone;
    float distance = 0.0f;                // along the view, from the ray's start
    float horse_distance_squared = 0.0f;  // kind 2: between the agents' positions
    bool duel = false;                    // the mission's duel flag
    bool talk_allowed = true;
    bool rider = false;          // the player's agent is mounted
    bool skilled_enough = true;  // riding skill against the horse's difficulty
    bool props_usable = false;   // network games, or [Battle] bCanUseScenePropsInSinglePlayer
    bool object_live = true;
    bool destructible = false;  // the prop kind's flag 0x8000
};

// Whether the target can be acted on now.
[[nodiscard]] bool target_usable(const TargetReach& reach);
// A leave barrier prop counts from within 4 (squared distance below 16).
[[nodiscard]] bool leave_barrier_in_reach(float distance_squared);
// The action line's localisation key; null when the kind shows none. A
// container is a chest when the site lists it, else the baggage.
[[nodiscard]] const char* target_action_text(int32_t kind, bool usable, bool duel, bool retreat, bool chest);
// The troop whose inventory a container opens: the entry of the site's chest
// list that the container's variation value names; -1 when the value lies
// outside the list (or there is no site), which makes the container baggage.
[[nodiscard]] int32_t chest_troop_of(const scene::Site* site, int32_t variation);
// The option of the current game menu that a passage stands for (its
// second variation value names it); null without a current menu (id 1 or
// more) or when the value lies outside the menu's options.
[[nodiscard]] campaign::GameMenuItem* passage_menu_item(const mission::MissionObject& passage);
// The localised action line of a key from target_action_text. A usable
// prop's line is the module's to replace: string register 0 holds the
// localised text while the hook game_get_use_string runs with the object's
// id, and the line is what the register holds afterwards.
[[nodiscard]] core::EngineString target_action_line(int32_t kind, int32_t id, const char* action);

// What the Game and the mission template say about this frame.
struct ActionTargetFrame {
    bool duel = false;
    bool talk_disabled = false;
    bool talk_enabled = false;
    bool free_look = false;  // the free-look key is held
    std::array<bool, kTargetKindCount> prompts{true, true, true, true, true, true, true, true, true, true, true};
};

// Chooses the target along the player's view; requires a live player's agent.
void update_action_target(mission::Mission& mission, BattleViewState& view, const ActionTargetFrame& frame);

}  // namespace zyn::windows
