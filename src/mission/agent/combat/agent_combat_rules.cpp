// Small rules of an agent's fighting that several steps ask: whether it may
// attack in the middle of a jump or jump in the middle of an attack (each
// by the weapon in hand and a [Battle] key), which attack and defence
// control setting applies on foot or mounted, which sequence of an action
// suits its weapon, and the timed marks that script operations set and test.

#include <algorithm>
#include <array>
#include <climits>

#include "config/battle_settings.h"
#include "core/random/random_draws.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/agent.h"
#include "mission/agent/wielded_items.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

constexpr int32_t kFirstJumpAction = 3;
constexpr int32_t kLastJumpAction = 6;
constexpr float kMarkKeptFor = 100000.0f;     // seconds a mark set for 0 s is kept
constexpr int32_t kMaxWeighedSequences = 64;  // the actions reader refuses more
constexpr uint32_t kSequenceForTwoHanded = 0x1000000;
constexpr uint32_t kSequenceForMountedPolearm = 0x2000000;
constexpr int32_t kWeaponClassTwoHanded = 4;
constexpr int32_t kWeaponClassPolearm = 8;
constexpr int32_t kSuits = 2;
constexpr int32_t kDoesNotSuit = -10;

// The three [Battle] switches of one rule, by the weapon-hand item: melee
// (or nothing), thrown, or another ranged weapon; false for other items.
bool forbidden_by_weapon(const Agent& agent, bool melee, bool thrown, bool ranged)
{
    const script::ItemKind* weapon = wielded_kind(agent, 0);
    const int32_t type = weapon ? weapon->get_type() : script::kItemTypeNone;
    switch (type) {
    case script::kItemTypeNone:
    case script::kItemTypeOneHanded:
    case script::kItemTypeTwoHanded:
    case script::kItemTypePolearm:
        return melee;
    case script::kItemTypeThrown:
        return thrown;
    case script::kItemTypeBow:
    case script::kItemTypeCrossbow:
    case script::kItemTypePistol:
    case script::kItemTypeMusket:
        return ranged;
    default:
        return false;
    }
}

float mission_seconds() { return core::get_clock_seconds(core::kMissionClock); }

}  // namespace

bool Agent::may_attack_while_jumping() const
{
    const int32_t lower = channels[kLowerChannel].action;
    if (lower < kFirstJumpAction || lower > kLastJumpAction)
        return true;
    const config::settings::BattleSettings& battle = config::settings::battle;
    return !forbidden_by_weapon(*this, battle.bNoAttackingWhileJumpingMelee, battle.bNoAttackingWhileJumpingThrowing,
                                battle.bNoAttackingWhileJumpingRanged);
}

bool Agent::may_jump_while_attacking() const
{
    if (attack.attack_phase == kAttackIdle)
        return true;
    const config::settings::BattleSettings& battle = config::settings::battle;
    return !forbidden_by_weapon(*this, battle.bNoJumpingWhileAttackingMelee, battle.bNoJumpingWhileAttackingThrowing,
                                battle.bNoJumpingWhileAttackingRanged);
}

int32_t Agent::get_attack_control() const
{
    const config::settings::BattleSettings& battle = config::settings::battle;
    return has_mount() ? battle.iMountedAttackControl : battle.iAttackControl;
}

int32_t Agent::get_defend_control() const
{
    const config::settings::BattleSettings& battle = config::settings::battle;
    return has_mount() ? battle.iMountedDefendControl : battle.iDefendControl;
}

int32_t Agent::choose_sequence(int32_t channel) const
{
    const int32_t requested = channels[static_cast<size_t>(channel)].requested;
    const ActionTable& table = get_actions();
    if (requested < 0 || requested >= table.count())
        return -1;
    const Action& action = table.get(requested);
    const int32_t count = std::min(action.sequence_count, kMaxWeighedSequences);
    if (count <= 0)
        return -1;
    std::array<int32_t, kMaxWeighedSequences> scores{};
    int32_t best = INT_MIN;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t flags = action.sequence(i).flags;
        int32_t score = 0;
        if ((flags & kSequenceForTwoHanded) != 0)
            score += (weapon_class & kWeaponClassTwoHanded) != 0 ? kSuits : kDoesNotSuit;
        if ((flags & kSequenceForMountedPolearm) != 0)
            score += (weapon_class & kWeaponClassPolearm) != 0 && mount != -1 ? kSuits : kDoesNotSuit;
        scores[static_cast<size_t>(i)] = score;
        best = std::max(best, score);
    }
    int32_t total = 0;
    for (int32_t i = 0; i < count; ++i)
        total += scores[static_cast<size_t>(i)] == best ? 1 : 0;
    const float r = core::random_unit_float() * static_cast<float>(total);
    // Only the best-suited sequences take part: a draw of exactly 0 picks
    // the first of them, not a worse one before it.
    int32_t running = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (scores[static_cast<size_t>(i)] != best)
            continue;
        ++running;
        if (static_cast<float>(running) >= r)
            return i;
    }
    return -1;
}

void Agent::add_timed_mark(int32_t key, float seconds)
{
    const float now = mission_seconds();
    const float expiry = now + (seconds == 0.0f ? kMarkKeptFor : seconds);
    std::vector<int32_t>& keys = bone_contacts.keys;
    std::vector<float>& expiries = bone_contacts.expiry;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key || now > expiries[i]) {
            keys[i] = key;
            expiries[i] = expiry;
            return;
        }
    }
    keys.push_back(key);
    expiries.push_back(expiry);
}

bool Agent::has_timed_mark(int32_t key) const
{
    const float now = mission_seconds();
    for (size_t i = 0; i < bone_contacts.keys.size(); ++i)
        if (bone_contacts.keys[i] == key && now <= bone_contacts.expiry[i])
            return true;
    return false;
}

}  // namespace zyn::mission
