// Blocks, parries and chamber blocks against a melee blow, and what a
// blocked blow does to the defender's shield.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/agent_sound_fixture.h"
#include "mission/agent/combat/agent_combat_fixture.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/agent/combat/hit.h"
#include "mission/hits/hit_resolution.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

// Checks whether a defender stops a melee blow and what the stopped blow leaves behind. The
// fixture keeps one victim at the origin and one attacker; attacker_at, defend, wield and
// couch_lance write positions, channels and items directly, and resolve then asks for the result
// code of a blow from a given direction. The tables cover timing, arcs, chambers, couched lances
// and network delay. The later tests that need damage, shield wear or sound call
// resolve_blocked_hit, which also fills in a Hit and marks the attack state.
constexpr int32_t kDefendThrust = 324;      // defence direction 0, phase 0
constexpr int32_t kDefendLeftSwing = 339;   // defence direction 2
constexpr int32_t kReadyOverswing = 210;    // attack ready, direction 3
constexpr int32_t kDefendFists = 310;       // no direction, bare hands
constexpr int32_t kDefendShield = 319;      // no direction, a shield up
constexpr int32_t kDefendOverswing = 329;   // defence direction 3
constexpr int32_t kDefendRightSwing = 334;  // defence direction 1
constexpr int32_t kReadyRightSwing = 200;   // attack ready, direction 1
constexpr int32_t kReadyLeftSwing = 205;    // attack ready, direction 2
constexpr int32_t kReadyThrust = 215;       // attack ready, direction 0
constexpr int32_t kCouchedLance = 132;
// The same bit is tried in the property word and in the capability word, because only the first
// one counts here.
constexpr uint64_t kHitsLikeThrust = 1ull << 53;

class HitResolutionTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        // The defence and attack actions last one second, so that progress
        // reads as seconds since the action began.
        auto sequences = std::make_shared<std::vector<ActionSequence>>(1);
        (*sequences)[0].animation.duration = 1.0f;
        for (const int32_t action :
             {kDefendThrust, kDefendLeftSwing, kReadyOverswing, kDefendFists, kDefendShield, kDefendOverswing,
              kDefendRightSwing, kReadyRightSwing, kReadyLeftSwing, kReadyThrust}) {
            Action& record = action_table().actions[static_cast<size_t>(action)];
            record.sequences = sequences;
            record.sequence_count = 1;
        }
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        sword.swing_damage = 30;
        sword.thrust_damage = 20;
        sword.speed_rating = 100;
        script::ItemText shield;
        shield.id = "itm_shield";
        shield.flags = script::kItemTypeShield;
        shield.hit_points = 200;
        shield.body_armor = 5;
        shield.speed_rating = 100;
        script::ItemText breaker = sword;
        breaker.id = "itm_breaker";
        // Bit 61 is what lets this copy of the sword go through a block.
        breaker.flags = script::kItemTypeTwoHanded | (1ull << 61);
        script::ItemText slow = sword;
        slow.id = "itm_slow";
        // Half the sword's speed rating; the timing test needs it for a block that takes longer to
        // hold.
        slow.speed_rating = 50;
        script::ItemText spear = sword;
        spear.id = "itm_spear";
        spear.flags = script::kItemTypePolearm | kHitsLikeThrust;  // the bit in both words
        spear.capabilities = kHitsLikeThrust;
        // Hit resolution reads the property word's bit, not the capability word's.
        script::ItemText property_spear = spear;
        property_spear.id = "itm_property_spear";
        property_spear.capabilities = 0;
        script::ItemText capability_spear = spear;
        capability_spear.id = "itm_capability_spear";
        capability_spear.flags = script::kItemTypePolearm;
        load_item_kinds({sword, shield, breaker, slow, spear, property_spear, capability_spear});
        m_victim = &add_human(1);
        // The attacker starts 1 m in front of the victim, which is angle 0 in the tables.
        m_attacker = &add_human(0, core::Vec4{0.0f, 1.0f, 0.0f, 0.0f});
        Mission& m = the_mission();
        // The relation is stored per team, so hostility has to be set from both sides.
        m.get_team_relations(0).relations[1] = kRelationHostile;
        m.get_team_relations(1).relations[0] = kRelationHostile;
    }
    // The indices follow the list passed to load_item_kinds above.
    static constexpr int32_t kSword = 0, kShield = 1, kBreaker = 2, kSlow = 3, kSpear = 4, kPropertySpear = 5,
                             kCapabilitySpear = 6;

    // The attacker at angle theta from the victim's facing (+y), positive to its left.
    void attacker_at(float theta) { m_attacker->position = core::Vec4{-std::sin(theta), std::cos(theta), 0.0f, 0.0f}; }
    void defend(int32_t action, float progress)
    {
        // Writing the channel skips the normal start of an action, so a test can pick any moment
        // of it. Only the upper channel is touched; a lower action set by a test stays.
        m_victim->channels[kUpperChannel].action = action;
        m_victim->channels[kUpperChannel].progress = progress;
    }
    static void wield(Agent& agent, int32_t hand, int32_t kind)
    {
        // The item goes into the slot with the hand's own number, hand 0 for weapons and hand 1
        // for shields. Each call stores a new item with 200, so a shield comes back undamaged.
        agent.items[static_cast<size_t>(hand)] = script::ItemSlot(kind, 200);
        agent.wielded[static_cast<size_t>(hand)] = hand;
    }
    void couch_lance() const
    {
        // Both values are needed: the action alone does not show how far the upper body has
        // blended into it. The method can be const because it changes the agent and not the
        // pointer.
        m_attacker->channels[kUpperChannel].action = kCouchedLance;
        m_attacker->upper_blend_weight = 0.5f;
    }
    int32_t resolve(int32_t direction)
    {
        // The recoil is dropped here; the test that cares about it calls the function itself. The
        // weapon is passed as null, so what the attacker holds comes from his wielded item, which
        // the tables set with wield.
        float recoil = 0.0f;
        return resolve_agent_hit(m_attacker->id(), m_victim->id(), nullptr, core::Vec4{}, core::Vec4{}, direction,
                                 recoil);
    }
    Agent* m_victim = nullptr;
    Agent* m_attacker = nullptr;
};

TEST_F(HitResolutionTest, BlockTable)
{
    struct Case {
        const char* name;
        int32_t upper_action;
        float progress;
        float theta;
        int32_t direction;
        int32_t result;
    };
    // One second per action makes 0.04 and 0.06 the times on either side of the least time a
    // defence must be up. The parry window lies inside the action: 0.5 is a timed parry, while
    // 0.06 and 0.95 are plain blocks. Defence 2 stops a swing left from angle 1.0 but not from
    // 0.3, so a matching direction is not enough without the right bearing.
    const Case cases[] = {
        {"parry of a thrust in time", kDefendThrust, 0.5f, 0.0f, 0, kSweepTimedParry},
        {"late in the parry: a block", kDefendThrust, 0.95f, 0.0f, 0, kSweepBlocked},
        {"raised too late (0.04 s)", kDefendThrust, 0.04f, 0.0f, 0, 0},
        {"raised long enough (0.06 s)", kDefendThrust, 0.06f, 0.0f, 0, kSweepBlocked},
        {"swing left against defence 2 from 0.3", kDefendLeftSwing, 0.5f, 0.3f, 2, 0},
        {"swing left against defence 2 from 1.0", kDefendLeftSwing, 0.5f, 1.0f, 2, kSweepBlocked},
        {"from behind", kDefendThrust, 0.5f, 3.0f, 0, 0},
        {"wrong direction", kDefendThrust, 0.5f, 0.0f, 3, 0},
        {"chamber of an overswing", kReadyOverswing, 0.5f, 0.0f, 3, kSweepChamberBlock},
        {"chamber too late", kReadyOverswing, 0.7f, 0.0f, 3, 0},
        {"no defence", -1, 0.5f, 0.0f, 3, 0},
    };
    for (const Case& c : cases) {
        attacker_at(c.theta);
        defend(c.upper_action, c.progress);
        EXPECT_EQ(resolve(c.direction), c.result) << c.name;
    }
    // The same defence at 0.5 was a timed parry in the first row, so the 0 comes from the victim
    // no longer being alive.
    m_victim->status = kAgentWounded;
    defend(kDefendThrust, 0.5f);
    attacker_at(0.0f);
    EXPECT_EQ(resolve(0), 0);
}

TEST_F(HitResolutionTest, ABlockedBlowWearsTheShieldAndABreakerGoesThrough)
{
    m_victim->items[1] = script::ItemSlot(kShield, 200);
    m_victim->wielded[1] = 1;
    m_attacker->attack.direction = 0;
    // No hold time gives a hold factor of 1, and the sweet spot below gives a multiplier of 1, so
    // the sword's 20 arrives unchanged.
    m_attacker->attack.hold_time = 0.0f;
    m_attacker->channels[kUpperChannel].progress = 0.45f;  // the thrust's sweet spot
    attacker_at(0.0f);
    // At 0.95 the parry window is over, which makes this a plain block and lets the shield take
    // the damage.
    defend(kDefendThrust, 0.95f);
    Hit hit;
    float recoil = 1.0f;
    BlockedHit out = resolve_blocked_hit(m_attacker->id(), m_victim->id(), script::ItemSlot(kSword, 0), hit,
                                         m_attacker->attack, core::Vec4{}, core::Vec4{}, recoil);
    EXPECT_EQ(out.result, kSweepBlocked);
    EXPECT_FALSE(out.crushed);
    EXPECT_EQ(m_attacker->attack.plain_block, 1);
    EXPECT_EQ(hit.attacker, m_attacker->id());
    // A thrust of 20 (hold factor 1), less the shield's armour 5.
    EXPECT_NEAR(hit.raw_damage, 20.0f, 1e-4f);
    // 20 - 5 = 15 is taken from the shield's 200.
    EXPECT_EQ(m_victim->items[1].get_current_hit_points(), 185);

    Hit broken;
    // The blow and the defence are the same as before and only the weapon differs. The result 0
    // means not stopped, and the shield keeps its 185 because a blow that goes through does not
    // wear it.
    out = resolve_blocked_hit(m_attacker->id(), m_victim->id(), script::ItemSlot(kBreaker, 0), broken,
                              m_attacker->attack, core::Vec4{}, core::Vec4{}, recoil);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(m_attacker->attack.crushed_through, 1);
    EXPECT_EQ(m_victim->items[1].get_current_hit_points(), 185);
}

TEST_F(HitResolutionTest, EachBlowHasItsOwnBlockArc)
{
    // Defences raised a second ago and past their parry window: a blow
    // within the arc is blocked (5), outside it goes through (0).
    struct Case {
        const char* name;
        int32_t upper_action;
        int32_t direction;
        float theta;
        int32_t result;
    };
    // The arc belongs to the pair of blow and defence, not to the defence alone. Defence 1 takes a
    // swing right from -0.7 and from -2.0 but not from 0, while it takes a swing left from 1.5 on
    // the other side. A raised shield has no direction of its own and accepts blows of each kind,
    // yet a thrust still passes it between 1.3 and 1.5.
    const Case cases[] = {
        {"swing right against defence 2, from -1.4", kDefendLeftSwing, 1, -1.4f, kSweepBlocked},
        {"swing right against defence 2, from 1.3", kDefendLeftSwing, 1, 1.3f, 0},
        {"swing right against defence 1, from -2.0", kDefendRightSwing, 1, -2.0f, kSweepBlocked},
        {"swing right against defence 1, from -0.7", kDefendRightSwing, 1, -0.7f, kSweepBlocked},
        {"swing right against defence 1, from straight ahead", kDefendRightSwing, 1, 0.0f, 0},
        {"swing left against defence 1, from 1.5", kDefendRightSwing, 2, 1.5f, kSweepBlocked},
        {"swing left against defence 1, from -1.3", kDefendRightSwing, 2, -1.3f, 0},
        {"overswing against defence 3, from 1.3", kDefendOverswing, 3, 1.3f, kSweepBlocked},
        {"overswing against defence 3, from 1.5", kDefendOverswing, 3, 1.5f, 0},
        {"overswing against defence 1", kDefendRightSwing, 3, 0.0f, 0},
        {"a raised shield takes a swing left from 1.5", kDefendShield, 2, 1.5f, kSweepBlocked},
        {"a raised shield takes a swing right from -1.5", kDefendShield, 1, -1.5f, kSweepBlocked},
        {"a raised shield takes a thrust from 1.3", kDefendShield, 0, 1.3f, kSweepBlocked},
        {"a raised shield misses a thrust from 1.5", kDefendShield, 0, 1.5f, 0},
        {"thrust against defence 2", kDefendLeftSwing, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        attacker_at(c.theta);
        // A fixed 0.95 leaves the angle and the direction as the only reasons for a different
        // result.
        defend(c.upper_action, 0.95f);
        EXPECT_EQ(resolve(c.direction), c.result) << c.name;
    }
}

TEST_F(HitResolutionTest, AReadiedAttackMeetsOnlyTheBlowItMirrors)
{
    struct Case {
        const char* name;
        int32_t ready;
        int32_t direction;
        int32_t weapon;  // the attacker's
        float progress;
        float theta;
        int32_t lower_action;
        int32_t result;
    };
    // Sides are mirrored, so a swing left (2) needs a readied swing right (1) and the other way
    // round; a thrust is met by a readied thrust or overswing. The window opens at 0.3 exactly and
    // is shut again by 0.7, as the block table shows. The arc is narrow and the same to both sides
    // of nothing else: 0.6 is inside it, 0.8 outside.
    const Case cases[] = {
        {"swing left met by a readied swing right", kReadyRightSwing, 2, kSword, 0.5f, 0.0f, -1, kSweepChamberBlock},
        {"swing left against a readied swing left", kReadyLeftSwing, 2, kSword, 0.5f, 0.0f, -1, 0},
        {"swing right met by a readied swing left", kReadyLeftSwing, 1, kSword, 0.5f, 0.0f, -1, kSweepChamberBlock},
        {"thrust met by a readied thrust", kReadyThrust, 0, kSword, 0.5f, 0.0f, -1, kSweepChamberBlock},
        {"thrust met by a readied overswing", kReadyOverswing, 0, kSword, 0.5f, 0.0f, -1, kSweepChamberBlock},
        {"a thrusting overswing weapon's thrust is not met by an overswing", kReadyOverswing, 0, kSpear, 0.5f, 0.0f, -1,
         0},
        {"the property bit alone makes the thrust unmet by an overswing", kReadyOverswing, 0, kPropertySpear, 0.5f,
         0.0f, -1, 0},
        {"the capability bit alone leaves the thrust met by an overswing", kReadyOverswing, 0, kCapabilitySpear, 0.5f,
         0.0f, -1, kSweepChamberBlock},
        {"met at progress 0.3", kReadyThrust, 0, kSword, 0.3f, 0.0f, -1, kSweepChamberBlock},
        {"too early at 0.29", kReadyThrust, 0, kSword, 0.29f, 0.0f, -1, 0},
        {"within the narrow arc at 0.6", kReadyThrust, 0, kSword, 0.5f, 0.6f, -1, kSweepChamberBlock},
        {"outside the narrow arc at 0.8", kReadyThrust, 0, kSword, 0.5f, 0.8f, -1, 0},
        {"while kicking (24) nothing is readied", kReadyThrust, 0, kSword, 0.5f, 0.0f, 24, 0},
        {"while kicking (20) nothing is readied", kReadyThrust, 0, kSword, 0.5f, 0.0f, 20, 0},
    };
    for (const Case& c : cases) {
        attacker_at(c.theta);
        defend(c.ready, c.progress);
        // Written for each row, -1 included, so that a kick does not carry over into the next row.
        m_victim->channels[kLowerChannel].action = c.lower_action;
        wield(*m_attacker, 0, c.weapon);
        EXPECT_EQ(resolve(c.direction), c.result) << c.name;
    }
}

TEST_F(HitResolutionTest, ACouchedLanceIsAThrustThatOnlyAShieldStops)
{
    couch_lance();
    attacker_at(0.0f);
    // Whatever direction is asked, a couched lance comes as a thrust: a
    // readied thrust meets it only where couched lances may be chambered.
    defend(kReadyThrust, 0.5f);
    EXPECT_EQ(resolve(3), 0);
    // The call is repeated unchanged, so the chamber block that now appears comes from this
    // setting alone.
    config::settings::battle.bCouchedLanceChambered = true;
    EXPECT_EQ(resolve(3), kSweepChamberBlock);
    // A parry with a weapon does not stop it; a shield does.
    defend(kDefendThrust, 0.95f);
    wield(*m_victim, 0, kSword);
    EXPECT_EQ(resolve(3), 0);
    // The sword stays in hand 0; the shield in the other hand is enough to change the result.
    wield(*m_victim, 1, kShield);
    EXPECT_EQ(resolve(3), kSweepBlocked);
}

TEST_F(HitResolutionTest, TheBlockingItemsSpeedAndThePlayersPingSetHowSoonABlockHolds)
{
    struct Case {
        const char* name;
        bool shield;
        core::NetworkMode mode;
        int32_t ping;  // of the victim's player, -1 without one
        float raised;  // seconds
        int32_t result;
    };
    // The wait shrinks as speed grows: rating 50 needs 0.1 s, while the shield's rating of 100
    // already holds at 0.08 s. A ping of 50 takes 0.04 s off, which leaves 0.06 and puts the rows
    // at 0.07 and 0.05 on either side. A ping of 150 leaves no wait at all, so a defence at
    // progress 0 holds. The last row also returns the game to single player, which a new row at
    // the end should keep.
    const Case cases[] = {
        {"a weapon of speed 50 needs 0.1 s", false, core::NetworkMode::single_player, -1, 0.08f, 0},
        {"a weapon of speed 50 after 0.12 s", false, core::NetworkMode::single_player, -1, 0.12f, kSweepBlocked},
        {"the shield's speed 100 counts, not the weapon's", true, core::NetworkMode::single_player, -1, 0.08f,
         kSweepBlocked},
        {"a player with ping 50 on a server needs 0.1 - 0.04 s", false, core::NetworkMode::standalone_server, 50, 0.07f,
         kSweepBlocked},
        {"a player with ping 50, too soon", false, core::NetworkMode::standalone_server, 50, 0.05f, 0},
        {"a player with ping 150 on a host: at once", false, core::NetworkMode::hosted_server, 150, 0.0f,
         kSweepBlocked},
        {"ping counts only on a server", false, core::NetworkMode::single_player, 150, 0.08f, 0},
    };
    constexpr int32_t kPlayer = 3;
    for (const Case& c : cases) {
        // Items and hands are emptied first, otherwise the shield of one row would still be held
        // in the next and its speed would count.
        m_victim->items = {};
        m_victim->wielded = {-1, -1};
        wield(*m_victim, 0, kSlow);
        if (c.shield)
            wield(*m_victim, 1, kShield);
        core::game_context().network_mode = c.mode;
        m_victim->network_player = c.ping >= 0 ? kPlayer : -1;
        // Peers of earlier rows are removed before the victim's player is connected again with
        // this row's ping.
        m_network.disconnect_all();
        if (c.ping >= 0)
            m_network.connect(kPlayer).ping = c.ping;
        attacker_at(0.0f);
        defend(kDefendThrust, c.raised);
        EXPECT_EQ(resolve(0), c.result) << c.name;
    }
}

TEST_F(HitResolutionTest, BareHandsBlockOnlyBareHandsAndRecoilFollowsTheSweetSpot)
{
    attacker_at(0.0f);
    defend(kDefendFists, 0.95f);
    EXPECT_EQ(resolve(0), kSweepBlocked);
    // The defence and the angle stay the same, so it is the sword that gets past the bare hands.
    wield(*m_attacker, 0, kSword);
    EXPECT_EQ(resolve(0), 0);

    // Recoil is 1 over the attacker's sweet spot, held within [0.5, 1.5].
    struct Case {
        float progress;
        float recoil;
    };
    // Progress 0.1 gives a sweet spot of 0.1 / 0.45 = 0.22, raised to 0.5, hence 2.0. Progress
    // 0.45 is the peak, hence 1.0. Progress 0.3 gives 0.67, which needs no limit, hence 1.5.
    const Case cases[] = {{0.1f, 2.0f}, {0.45f, 1.0f}, {0.3f, 0.45f / 0.3f}};
    m_attacker->attack.direction = 0;
    for (const Case& c : cases) {
        m_attacker->channels[kUpperChannel].progress = c.progress;
        // The sword still passes the bare hands here, so the recoil is shown to be filled in even
        // for a blow that is not blocked.
        float recoil = 0.0f;
        (void)resolve_agent_hit(m_attacker->id(), m_victim->id(), nullptr, core::Vec4{}, core::Vec4{}, 0, recoil);
        EXPECT_NEAR(recoil, c.recoil, 1e-4f) << c.progress;
    }
}

// The clash of a blow on a raised shield is the authority's to play: a
// client hears it from the server, so its own sweep of the same blow stays
// silent, while a blade parried by a blade rings on the client too.
TEST_F(HitResolutionTest, AClientLeavesTheShieldsClashToTheServer)
{
    ProgramSilentSound sound({"snd_shield_hit_wood_wood", "snd_shield_hit_metal_metal", "snd_shield_hit_wood_metal",
                              "snd_shield_hit_metal_wood", "snd_hit_wood_wood", "snd_hit_metal_metal",
                              "snd_hit_wood_metal"});
    // True when one or more of the named sounds is playing. The tests ask for a whole family of
    // names because they do not fix which pair of materials is chosen.
    const auto heard_any = [&sound](std::initializer_list<const char*> names) {
        bool heard = false;
        for (const char* name : names)
            heard = heard || !sound.playing(name).empty();
        return heard;
    };
    struct Case {
        const char* what;
        core::NetworkMode mode;
        bool shield;
        bool shield_clash;
        bool blade_clash;
    };
    // A shield is silent on the client only, while the blade's row on the client expects a sound,
    // which shows that the client is not simply mute.
    const Case cases[] = {
        {"a shield in single player", core::NetworkMode::single_player, true, true, false},
        {"a shield on a server", core::NetworkMode::hosted_server, true, true, false},
        {"a shield on a client", core::NetworkMode::client, true, false, false},
        {"a blade on a client", core::NetworkMode::client, false, false, true},
    };
    m_victim->items[0] = script::ItemSlot(kSword, 0);
    m_victim->items[1] = script::ItemSlot(kShield, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::game_context().network_mode = c.mode;
        // Sounds from the previous row would otherwise count as heard in this one.
        sound.stop_all();
        // One hand is always left empty, so the block is made by the shield alone or by the blade
        // alone, and the two families of sounds stay apart.
        m_victim->wielded[0] = c.shield ? -1 : 0;
        m_victim->wielded[1] = c.shield ? 1 : -1;
        m_attacker->attack.direction = 0;
        m_attacker->attack.hold_time = 0.0f;
        m_attacker->channels[kUpperChannel].progress = 0.45f;
        attacker_at(0.0f);
        defend(kDefendThrust, 0.95f);
        Hit hit;
        float recoil = 1.0f;
        const BlockedHit out = resolve_blocked_hit(m_attacker->id(), m_victim->id(), script::ItemSlot(kSword, 0), hit,
                                                   m_attacker->attack, core::Vec4{}, core::Vec4{}, recoil);
        // The blow has to be stopped in each row; otherwise the client's silence could just mean
        // that nothing was hit.
        EXPECT_NE(out.result, 0);
        EXPECT_EQ(heard_any({"snd_shield_hit_wood_wood", "snd_shield_hit_metal_metal", "snd_shield_hit_wood_metal",
                             "snd_shield_hit_metal_wood"}),
                  c.shield_clash);
        EXPECT_EQ(heard_any({"snd_hit_wood_wood", "snd_hit_metal_metal", "snd_hit_wood_metal"}), c.blade_clash);
    }
    core::game_context().network_mode = core::NetworkMode::single_player;
}

}  // namespace

}  // namespace zyn::mission
