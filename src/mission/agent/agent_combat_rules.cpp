// Small rules of an agent's fighting that several steps ask: whether it may
// attack in the middle of a jump or jump in the middle of an attack (each
// by the weapon in hand and a [Battle] key), which attack and defence
// control setting applies on foot or mounted, and the timed marks that
// script operations set and test.

#include "config/battle_settings.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/agent.h"
#include "mission/agent/wielded_items.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

constexpr int32_t kFirstJumpAction = 3;
constexpr int32_t kLastJumpAction = 6;
constexpr float kMarkKeptFor = 100000.0f;  // seconds a mark set for 0 s is kept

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
