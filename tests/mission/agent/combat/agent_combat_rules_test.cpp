// The fighting rules by the weapon in hand: attacking in a jump and
// jumping in an attack under the [Battle] switches, the attack and defence
// control settings on foot and mounted, and timed marks.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "config/battle_settings.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/combat/agent_combat_fixture.h"
#include "support/settings_guard.h"

namespace zyn::mission {
namespace {

// The tests write these indices straight into the lower channel. Both entries have priority 1 in
// the fixture's action table, whose higher legs entry is 3.
constexpr int32_t kJumpAction = 4;
constexpr int32_t kStandAction = 1;

// Each test starts from a fresh human and three item kinds. The cases inside one test share that
// agent, so every case has to set the weapon, phase and channels it depends on.
class AgentCombatRulesTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        // The base has to run first: it sets the mission up and the clock to 1000 s, which the
        // items and the agent below build on.
        AgentCombatTest::SetUp();
        // The order here fixes the ids, since an item kind's id is its index: sword 0, bow 1 and
        // javelin 2 must match the constants below.
        const std::pair<const char*, int32_t> kinds[] = {{"itm_sword", script::kItemTypeOneHanded},
                                                         {"itm_bow", script::kItemTypeBow},
                                                         {"itm_javelin", script::kItemTypeThrown}};
        std::vector<script::ItemText> items;
        for (const auto& [id, type] : kinds) {
            script::ItemText item;
            item.id = id;
            item.flags = static_cast<uint64_t>(type);
            item.capabilities = 0x4;  // swings from the right
            items.push_back(item);
        }
        load_items(items);
        // The tests go on using this pointer after adding a horse, so they rely on an agent
        // staying in place when another is added.
        agent = &add_human();
    }
    static constexpr int32_t kFists = -1, kSword = 0, kBow = 1, kJavelin = 2;

    // Only slot 0 and the first hand change. A negative kind empties the slot and sets the wielded
    // index to -1, which is how fists are held; weapon_class is not written here.
    void hold(int32_t kind)
    {
        agent->items[0] = kind < 0 ? script::ItemSlot() : script::ItemSlot(kind, 0);
        agent->wielded[0] = kind < 0 ? -1 : 0;
    }

    // The tests overwrite the global battle settings and do not put them back themselves. As a
    // member, the guard is built before SetUp and destroyed after TearDown.
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};
    Agent* agent = nullptr;
};

TEST_F(AgentCombatRulesTest, AttackingInAJumpAndJumpingInAnAttackByTheWeaponInHand)
{
    struct Case {
        const char* name;
        int32_t weapon;
        bool melee_key;
        bool thrown_key;
        bool ranged_key;
        bool allowed;
    };
    // Each weapon must answer to its own switch alone: the sword stays allowed under the ranged
    // switch, and the javelin under melee and ranged together.
    const Case cases[] = {
        {"a bow with the ranged switch on", kBow, false, false, true, false},
        {"a sword with only the ranged switch on", kSword, false, false, true, true},
        {"a sword with the melee switch on", kSword, true, false, false, false},
        {"fists count as melee", kFists, true, false, false, false},
        {"a javelin with the thrown switch on", kJavelin, false, true, false, false},
        {"a javelin with the others on", kJavelin, true, false, true, true},
        {"no switch", kBow, false, false, false, true},
    };
    config::settings::BattleSettings& battle = config::settings::battle;
    for (const Case& c : cases) {
        hold(c.weapon);
        // Both directions of a rule get the same value, so one expected result serves both
        // queries. All six switches are written per case, leaving nothing from the case before.
        battle.bNoAttackingWhileJumpingMelee = battle.bNoJumpingWhileAttackingMelee = c.melee_key;
        battle.bNoAttackingWhileJumpingThrowing = battle.bNoJumpingWhileAttackingThrowing = c.thrown_key;
        battle.bNoAttackingWhileJumpingRanged = battle.bNoJumpingWhileAttackingRanged = c.ranged_key;
        agent->channels[kLowerChannel].action = kJumpAction;
        agent->attack.attack_phase = kAttackReadying;
        EXPECT_EQ(agent->may_attack_while_jumping(), c.allowed) << c.name;
        EXPECT_EQ(agent->may_jump_while_attacking(), c.allowed) << c.name;
        // Not jumping, not attacking: always.
        agent->channels[kLowerChannel].action = kStandAction;
        // The case's switches stay set, so a barred sword must turn from refused to allowed
        // through its state alone.
        agent->attack.attack_phase = kAttackIdle;
        EXPECT_TRUE(agent->may_attack_while_jumping()) << c.name;
        EXPECT_TRUE(agent->may_jump_while_attacking()) << c.name;
    }
}

TEST_F(AgentCombatRulesTest, TheMeleeMachineAsksBeforeAnAttackStartsInAJump)
{
    struct Case {
        const char* name;
        bool melee_key;
        int32_t phase;
    };
    const Case cases[] = {
        {"only ranged attacks barred", false, kAttackReadying},
        {"melee attacks barred in jumps", true, kAttackIdle},
    };
    hold(kSword);
    for (const Case& c : cases) {
        config::settings::battle.bNoAttackingWhileJumpingMelee = c.melee_key;
        config::settings::battle.bNoAttackingWhileJumpingRanged = true;
        // The first case ends in the readying phase; without the reset it would carry over into
        // the second, which expects idle.
        agent->attack.reset();
        agent->channels[kLowerChannel].action = kJumpAction;
        // Action and request agree, so the jump is already under way, while the upper channel has
        // nothing playing or requested.
        agent->channels[kLowerChannel].requested = kJumpAction;
        agent->channels[kUpperChannel].action = -1;
        agent->channels[kUpperChannel].requested = -1;
        agent->sound_value = 0;
        agent->action_controls = attack_direction_to_bit(kDirectionRight);
        advance(kFrame);  // past the delay before a first attack
        // Called directly instead of through step(), so play() and the action state update do not
        // touch the channels set above.
        agent->update_weapon_use(kFrame);
        EXPECT_EQ(agent->attack.attack_phase, c.phase) << c.name;
    }
}

TEST_F(AgentCombatRulesTest, ControlSettingsOnFootAndMounted)
{
    config::settings::BattleSettings& battle = config::settings::battle;
    // Four different values, so reading the wrong setting cannot pass by chance.
    battle.iAttackControl = 1;
    battle.iMountedAttackControl = 3;
    battle.iDefendControl = 0;
    battle.iMountedDefendControl = 2;
    EXPECT_EQ(agent->get_attack_control(), 1);
    EXPECT_EQ(agent->get_defend_control(), 0);
    Agent& horse = add_agent(kAgentHorse);
    agent->mount = horse.id();
    EXPECT_EQ(agent->get_attack_control(), 3);
    EXPECT_EQ(agent->get_defend_control(), 2);
    agent->mount = -1;
}

TEST_F(AgentCombatRulesTest, TheSequenceThatSuitsTheWeaponIsChosen)
{
    constexpr int32_t kAction = 100;
    // A flagged sequence wins when it suits the fighter, and the plain one serves otherwise: with
    // flags {kTwoHanded, 0}, weapon class 4 gets index 0 and class 0 gets index 1.
    constexpr uint32_t kTwoHanded = 0x1000000, kMountedPolearm = 0x2000000;
    struct Case {
        const char* name;
        std::vector<uint32_t> flags;
        int32_t weapon_class;
        bool mounted;
        int32_t sequence;
    };
    const Case cases[] = {
        {"a two-handed fighter takes the two-handed sequence", {kTwoHanded, 0}, 4, false, 0},
        {"anyone else the plain one", {kTwoHanded, 0}, 0, false, 1},
        {"a mounted polearm", {0, kMountedPolearm}, 8, true, 1},
        {"a polearm on foot", {0, kMountedPolearm}, 8, false, 0},
        {"no sequence", {}, 0, false, -1},
    };
    Agent& horse = add_agent(kAgentHorse);
    for (const Case& c : cases) {
        auto sequences = std::make_shared<std::vector<ActionSequence>>(c.flags.size());
        for (size_t i = 0; i < c.flags.size(); ++i)
            (*sequences)[i].flags = c.flags[i];
        // The shared table entry is changed in place for each case; the base TearDown clears the
        // whole table afterwards.
        Action& action = action_table().actions[static_cast<size_t>(kAction)];
        action.sequences = c.flags.empty() ? nullptr : sequences;
        action.sequence_count = static_cast<int32_t>(c.flags.size());
        agent->weapon_class = c.weapon_class;
        agent->mount = c.mounted ? horse.id() : -1;
        // The choice follows the requested action, not the playing one. Only one sequence suits
        // each case, so fifty draws must agree.
        agent->channels[kUpperChannel].requested = kAction;
        // Whatever the draw.
        for (int32_t draw = 0; draw < 50; ++draw)
            ASSERT_EQ(agent->choose_sequence(kUpperChannel), c.sequence) << c.name;
    }
    agent->mount = -1;
    agent->channels[kUpperChannel].requested = -1;
    EXPECT_EQ(agent->choose_sequence(kUpperChannel), -1);
}

TEST_F(AgentCombatRulesTest, TimedMarksExpireAndGiveTheirPlaceToTheNext)
{
    constexpr int32_t kForGood = 7, kShort = 8, kNext = 9;
    agent->add_timed_mark(kForGood, 0.0f);
    agent->add_timed_mark(kShort, 2.0f);
    EXPECT_TRUE(agent->has_timed_mark(kShort));
    advance(3.0f);
    EXPECT_FALSE(agent->has_timed_mark(kShort));
    agent->add_timed_mark(kNext, 5.0f);
    // Two marks were added before this one, so a third key would appear if the expired one kept
    // its place.
    EXPECT_EQ(agent->bone_contacts.keys.size(), 2u) << "the expired mark's place is taken";
    EXPECT_TRUE(agent->has_timed_mark(kNext));
    // Marking again moves the expiry.
    advance(4.0f);
    // Marked at 3 s for 5 s, it would lapse at 8 s. Marked again at 7 s it lasts until 12 s, so it
    // still holds at 11 s.
    agent->add_timed_mark(kNext, 5.0f);
    advance(4.0f);
    EXPECT_TRUE(agent->has_timed_mark(kNext));
    EXPECT_EQ(agent->bone_contacts.keys.size(), 2u);
    advance(99980.0f);  // 99991 s after the mark
    EXPECT_TRUE(agent->has_timed_mark(kForGood)) << "a mark for 0 s is kept 100000 s";
    // Now 100011 s after the first mark, past its 100000 s.
    advance(20.0f);
    EXPECT_FALSE(agent->has_timed_mark(kForGood));
}

}  // namespace
}  // namespace zyn::mission
