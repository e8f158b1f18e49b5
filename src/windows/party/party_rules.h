#pragma once
// The party window's rules that do not depend on its widgets: what the
// Release action is called and whether it may be used for a selection in
// each of the window's modes, moving one member between two parties, how
// many members a click moves, the morale words, the companion and
// prisoner limits the window shows, which hero provides a party skill and
// the text of a member row.

#include <cstdint>

#include "core/text/engine_string.h"
#include "core/text/language_table.h"

namespace zyn::campaign {
class Game;
class Party;
struct PartyStack;
}  // namespace zyn::campaign

namespace zyn::windows {

// What the window was opened for (GameWindow::mode).
constexpr int32_t kPartyModeView = 0;
constexpr int32_t kPartyModeExchange = 1;
constexpr int32_t kPartyModeSellPrisoners = 2;
constexpr int32_t kPartyModeHire = 3;
constexpr int32_t kPartyModeAfterBattle = 4;
constexpr int32_t kPartyModeBattleView = 5;
constexpr int32_t kPartyModeExchangeAll = 6;
constexpr int32_t kPartyModeGiveOnly = 7;

constexpr int32_t kPartyPanes = 2;
constexpr int32_t kPartyLists = 2;  // 0 members, 1 prisoners
constexpr int32_t kPartyRows = 512;

// A troop flag: its stack never moves to another party in the window.
constexpr uint64_t kTroopStaysInParty = 0x10000000;

// Modes 0 and 5 show the player's party alone, with its skills.
[[nodiscard]] bool is_one_pane_party_mode(int32_t mode);

struct PartyReleaseRule {
    const char* label = "ui_disband";
    bool available = false;
    bool hire_refused = false;  // mode 3: the player cannot pay for the troop
};

// The Release action's label and whether the mode allows it for the
// selection (pane, list, row) of a stack of `troop`; the party's room and
// the troop's own flags are judged by the caller.
[[nodiscard]] PartyReleaseRule party_release_rule(int32_t mode, int32_t pane, int32_t list, int32_t row, int32_t troop,
                                                  bool prisoner);

// Members one Release click moves: all with Ctrl, at most ten with Shift, else one.
[[nodiscard]] int32_t party_release_count(int32_t stack_count, bool ctrl, bool shift);

// One member of stack `stack` of party `from` joins party `to`, which the
// caller checked accepts it; a wounded member stays wounded, its
// experience and upgrade stay behind. True when that emptied and removed
// the source stack.
bool transfer_one_member(campaign::Game& game, int32_t from, int32_t stack, int32_t to);

// The stacks at `stack` and `stack + delta` of the party change places, and
// so do their soldiers' seeds when it is the main party.
void swap_party_stacks(campaign::Game& game, int32_t party, int32_t stack, int32_t delta);

// The morale word of a party (0..1) and of a troop's morale (0..100).
[[nodiscard]] const char* party_morale_key(float morale);
[[nodiscard]] const char* troop_morale_key(int64_t morale);

// The limits the window shows for a party led by its first stack's troop:
// the module's hooks' answers, else leadership x bonus + charisma + base,
// and prisoner management x bonus.
[[nodiscard]] int32_t party_window_companion_limit(const campaign::Party& party);
[[nodiscard]] int32_t party_window_prisoner_limit(const campaign::Party& party);

// A hero's level of a skill with the module's modifier, within the skill's
// maximum; 0 for a wounded hero.
[[nodiscard]] int32_t effective_party_skill_level(int32_t troop, int32_t skill);
// The member stack of the hero with the highest effective level of the
// skill (the first on a tie); -1 when no hero has the skill.
[[nodiscard]] int32_t party_skill_provider(const campaign::Party& party, int32_t skill);

// A member row's text; `wounded_hero` tells the caller to use the wounded colour.
[[nodiscard]] core::EngineString party_member_row_text(const campaign::PartyStack& stack, bool& wounded_hero);

// The localised text of a "ui_" key.
[[nodiscard]] core::EngineString party_text(const char* key);
// The localised text of a key used as a printf format, when it takes the
// arguments of the original; else the original.
template <class... Args>
[[nodiscard]] core::EngineString party_format(const char* key, const char* original, Args... args)
{
    const char* format = core::language_table().find_format(core::EngineString(key), original);
    return core::EngineString::format(format, args...);
}

}  // namespace zyn::windows
