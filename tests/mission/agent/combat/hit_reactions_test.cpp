// What a hit does to its victim: reactions, experience, death or
// knock-out, and a pending hit applied through the agent.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/combat/hit.h"
#include "mission/agent/combat/hit_reactions.h"
#include "mission/agent/combat/agent_combat_fixture.h"
#include "core/random/crt_random.h"
#include "core/random/random_draws.h"
#include "script/items/item_kind.h"
#include "support/settings_guard.h"

namespace zyn::mission {

namespace {

// Checks the consequences of a hit on two levels. Tables first call the rule functions directly,
// for the reaction, the experience and the death outcome, with random draws supplied by Draws so
// that chances are decided in advance. Other tests go through keep_strongest_hit and
// apply_pending_hit on agents in the mission and read health, status, counters and the experience
// kept for the campaign. Mission flags, troops and campaign records are shared by the rows of a
// test, so they are set again or cleared before a row depends on them.
constexpr uint64_t kKnocksDown = 1ull << 38;

// Hands out the given draws in order, then 0.99.
struct Draws {
    std::vector<float> values;
    size_t next = 0;
    // The returned function points back into this object, so the Draws must outlive it, and two
    // sources taken from one Draws share the same position. The closing 0.99 makes an ordinary
    // chance fail once the list has run out.
    RandomDraw source()
    {
        return [this] { return next < values.size() ? values[next++] : 0.99f; };
    }
};

class HitReactionTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        script::ItemText mace;
        mace.id = "itm_mace";
        mace.flags = script::kItemTypeOneHanded | kKnocksDown;
        // The weight enters the knock-down chance as 6 x 0.33 = 1.98, just under its cap of 2.
        mace.weight = 6.0f;
        script::ItemText spear;
        spear.id = "itm_spear";
        spear.flags = script::kItemTypePolearm;
        spear.weight = 2.0f;
        script::ItemText bow;
        bow.id = "itm_bow";
        bow.flags = script::kItemTypeBow;
        script::ItemText sword;
        sword.id = "itm_sword";
        // The same weapon type as the mace but without the knock-down flag, so that a row can show
        // that the flag matters.
        sword.flags = script::kItemTypeOneHanded;
        sword.swing_damage = 30;
        // The place in this list is the kind number, so the order must match kMace to kSword.
        load_item_kinds({mace, spear, bow, sword});
    }
    static constexpr int32_t kMace = 0, kSpear = 1, kBow = 2, kSword = 3;
};

TEST_F(HitReactionTest, ReactionTable)
{
    struct Case {
        const char* name;
        int32_t weapon;  // -1 none
        int32_t side;
        int32_t bone;
        bool mounted;
        bool unstoppable;
        uint32_t flags;
        float raw;
        int32_t type;
        int32_t lower_action;
        // Handed out in turn; with an empty list the rule sees 0.99 from the first draw on.
        std::vector<float> draws;
        // -1 in this field or in upper means that no action is chosen there. In the rows a flinch
        // or stagger fills one of the two, a knock-down both, and the unstoppable kick neither.
        int32_t body;
        int32_t upper;
        HitPush push;
    };
    // The two mace rows put their draws, 0.29 and 0.3, on either side of the chance of 0.297. The
    // three refusals after them draw 0, which would pass that chance, so another rule must be
    // stopping the fall. The couched lance has no draws and a raw damage of 11, below the 20 the
    // chance subtracts, so its knock-down does not rest on that chance.
    const Case cases[] = {
        {"flinch from the front", kSword, kHitFromFront, 0, false, false, 0, 10.0f, 0, -1, {}, -1, 410, HitPush::none},
        {"flinch on the head from the right",
         kSword,
         kHitFromRight,
         9,
         false,
         false,
         0,
         10.0f,
         0,
         -1,
         {},
         -1,
         401,
         HitPush::none},
        {"mounted flinch on a leg from behind",
         kSword,
         kHitFromBehind,
         3,
         true,
         false,
         0,
         80.0f,
         2,
         -1,
         {},
         -1,
         399,
         HitPush::none},
        {"light push", kSword, kHitFromLeft, 12, false, false, 0, 20.0f, 0, -1, {0.1f}, -1, 404, HitPush::light},
        {"kick staggers", -1, kHitFromFront, 0, false, false, kHitFlagKick, 5.0f, 3, -1, {}, 425, -1, HitPush::heavy},
        {"unstoppable kick: nothing",
         -1,
         kHitFromFront,
         0,
         false,
         true,
         kHitFlagKick,
         5.0f,
         3,
         -1,
         {},
         -1,
         -1,
         HitPush::none},
        {"polearm stagger", kSpear, kHitFromLeft, 9, false, false, 0, 20.0f, 1, -1, {0.2f}, 416, -1, HitPush::heavy},
        {"polearm flinch", kSpear, kHitFromLeft, 0, false, false, 0, 20.0f, 1, -1, {0.6f}, 408, -1, HitPush::none},
        {"arrow staggers", kBow, kHitFromBehind, 8, false, false, 0, 30.0f, 1, -1, {0.1f}, 426, -1, HitPush::heavy},
        // chance = min((60 - 20) x 0.5, 10) x min(6 x 0.33, 2) x 0.015 = 0.297
        {"mace knocks down",
         kMace,
         kHitFromFront,
         0,
         false,
         false,
         0,
         60.0f,
         2,
         -1,
         {0.29f},
         kActionKnockDown,
         kActionKnockDownUpper,
         HitPush::knock_down},
        {"mace misses the chance",
         kMace,
         kHitFromFront,
         0,
         false,
         false,
         0,
         60.0f,
         2,
         -1,
         {0.3f, 0.99f},
         -1,
         410,
         HitPush::none},
        {"no knock-down twice",
         kMace,
         kHitFromFront,
         0,
         false,
         false,
         0,
         60.0f,
         2,
         kActionKnockDown,
         {0.0f, 0.99f},
         -1,
         410,
         HitPush::none},
        {"crush-through never knocks down",
         kMace,
         kHitFromFront,
         0,
         false,
         false,
         kHitFlagCrushThrough,
         60.0f,
         2,
         -1,
         {0.0f, 0.99f},
         -1,
         410,
         HitPush::none},
        {"a weapon without the flag never knocks down",
         kSword,
         kHitFromFront,
         0,
         false,
         false,
         0,
         60.0f,
         2,
         -1,
         {0.0f, 0.99f},
         -1,
         410,
         HitPush::none},
        {"couched lance knocks down",
         kMace,
         kHitFromFront,
         0,
         false,
         false,
         kHitFlagCouchedLance,
         11.0f,
         0,
         -1,
         {},
         kActionKnockDown,
         kActionKnockDownUpper,
         HitPush::knock_down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HitReactionInputs in;
        in.side = c.side;
        in.bone = c.bone;
        in.mounted = c.mounted;
        in.unstoppable = c.unstoppable;
        in.flags = c.flags;
        in.raw_damage = c.raw;
        in.damage = c.raw;
        in.damage_type = c.type;
        // A null weapon stands for a hit without one, as in the kick rows.
        in.weapon = c.weapon >= 0 ? script::find_item_kind(c.weapon) : nullptr;
        in.lower_action = c.lower_action;
        // Made anew for each row, so that the draws start from the first value again.
        Draws draws{c.draws};
        const HitReaction r = choose_hit_reaction(in, draws.source());
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.upper, c.upper);
        EXPECT_EQ(r.push, c.push);
    }
}

TEST_F(HitReactionTest, HeavyReactionsAndTheInterruptTest)
{
    // Side and bone together choose the action. From behind, the head (bone 9) gives 419, while
    // bone 12 gives 426, the same as the arrow in bone 8 in the table above.
    EXPECT_EQ(heavy_reaction_action(kHitFromBehind, 9), 419);
    EXPECT_EQ(heavy_reaction_action(kHitFromRight, 8), 421);
    EXPECT_EQ(heavy_reaction_action(kHitFromFront, 14), 422);
    EXPECT_EQ(heavy_reaction_action(kHitFromBehind, 12), 426);
    Draws draws{{0.0f}};
    // The two calls differ in their first argument, which is held against the last one, 3: 2.9
    // lies below it and passes, while exactly 3 does not.
    EXPECT_TRUE(is_unstoppable_hit(2.9f, 50.0f, 10.0f, 3.0f, draws.source()));
    EXPECT_FALSE(is_unstoppable_hit(3.0f, 50.0f, 10.0f, 3.0f, draws.source()));
}

TEST(HitExperience, LevelPlusTenSquaredOverTen)
{
    struct Case {
        int32_t level;
        bool knock_out_only;
        float xp;
    };
    // The fraction is dropped: level 5 gives 15 x 15 / 10 = 22.5, read as 22, and level 1 gives
    // 12.1, read as 12. A knock-out-only mission pays a tenth, 9 instead of 90 at level 20.
    const Case cases[] = {
        {0, false, 10.0f}, {20, false, 90.0f}, {5, false, 22.0f}, {20, true, 9.0f}, {1, false, 12.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(kill_experience(c.level, c.knock_out_only), c.xp) << c.level;
}

TEST(HitDeathOutcome, KilledOrKnockedOut)
{
    struct Case {
        const char* name;
        DeathOutcomeInputs in;
        float draw;
        int32_t status;
    };
    // The rows also fix which rule wins. A knock-out-only mission spares even a troop marked to
    // die; that mark in turn beats blunt damage, a hero and a sparing chance of 1; a victim
    // without a troop dies even of a blunt blow. The sparing chance is met by a draw strictly
    // below it: 0.44 spares at 0.45, and 0.45 does not.
    const Case cases[] = {
        {"plain troop, cut", {false, true, false, 0, false, 0.0f}, 0.0f, kAgentKilled},
        {"blunt", {false, true, false, 2, false, 0.0f}, 0.99f, kAgentWounded},
        {"hero", {false, true, false, 0, true, 0.0f}, 0.99f, kAgentWounded},
        {"always dies, even blunt", {false, true, true, 2, true, 1.0f}, 0.0f, kAgentKilled},
        {"no troop", {false, false, false, 2, false, 1.0f}, 0.0f, kAgentKilled},
        {"knock-out-only mission", {true, false, true, 0, false, 0.0f}, 0.99f, kAgentWounded},
        {"player's friend spared", {false, true, false, 0, false, 0.45f}, 0.44f, kAgentWounded},
        {"player's friend not spared", {false, true, false, 0, false, 0.45f}, 0.45f, kAgentKilled},
    };
    for (const Case& c : cases) {
        Draws draws{{c.draw}};
        EXPECT_EQ(choose_death_outcome(c.in, draws.source()), c.status) << c.name;
    }
}

// The victim's AI turns on the man who struck it; a horse that ran into it,
// ridden or not, is no attacker its AI weighs.
TEST_F(HitReactionTest, OnlyAManWhoStruckBecomesTheVictimsAiAttacker)
{
    struct Case {
        const char* name;
        int32_t attacker_kind;
        bool ridden;
        bool remembered;
    };
    const Case cases[] = {
        {"a man's blow", kAgentHuman, false, true},
        {"a riderless horse running into him", kAgentHorse, false, false},
        {"a ridden horse's charge", kAgentHorse, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Agent& attacker = add_agent(c.attacker_kind, 0);
        if (c.ridden) {
            Agent& rider = add_human(0);
            rider.mount = attacker.id();
            attacker.rider = rider.id();
        }
        Agent& victim = add_human(1, core::Vec4{0.0f, 1.0f, 0.0f, 0.0f});
        victim.set_health(100.0f);
        // Set to "nobody" by hand, so that an id found here after the hit can only have come from
        // that hit.
        victim.ai.last_attacker = -1;
        Hit hit;
        hit.attacker = attacker.id();
        hit.damage = 5.0f;
        hit.raw_damage = 5.0f;
        hit.damage_type = 2;
        victim.keep_strongest_hit(hit);
        victim.apply_pending_hit();
        // Health drops in each row, which shows that the hit was applied; a -1 in the next check
        // is then a decision and not a lost hit.
        EXPECT_FLOAT_EQ(victim.health, 95.0f);
        // In the ridden row -1 also means that the rider is not put down in place of his horse.
        EXPECT_EQ(victim.ai.last_attacker, c.remembered ? attacker.id() : -1);
    }
}

TEST_F(HitReactionTest, APendingHitIsAppliedOnceAndKillsAtZeroHealth)
{
    script::TroopText plain;
    plain.level = 20;
    script::TroopText hero = plain;
    hero.id = "trp_hero";
    hero.flags = 0x10;
    load_troops(plain.text() + hero.text(), 2);
    Mission& m = the_mission();
    for (int32_t a = 0; a < 2; ++a)
        m.get_team_relations(a).relations = {};
    // The hostility is needed for the experience checked at the end, which is paid for the fall of
    // an enemy.
    m.get_team_relations(0).relations[1] = kRelationHostile;
    m.get_team_relations(1).relations[0] = kRelationHostile;
    Agent& attacker = add_human(0);
    attacker.troop = 0;
    Agent& victim = add_human(1, core::Vec4{0.0f, 1.0f, 0.0f, 0.0f});
    victim.troop = 0;
    victim.set_health(30.0f);

    Hit hit;
    hit.attacker = attacker.id();
    hit.weapon = script::ItemSlot(kSword, 0);
    hit.damage = 12.0f;
    hit.raw_damage = 12.0f;
    victim.keep_strongest_hit(hit);
    victim.apply_pending_hit();
    // Applying the hit must clear the mark, or the second call below would take the 12 damage
    // again.
    EXPECT_EQ(victim.has_pending_hit, 0);
    EXPECT_FLOAT_EQ(victim.health, 18.0f);
    // The ceiling comes down with the health, from 30 to 18.
    EXPECT_EQ(victim.health_ceiling, 18);
    EXPECT_EQ(victim.last_attacker, attacker.id());
    EXPECT_TRUE(victim.is_alive());
    victim.apply_pending_hit();  // nothing pending: nothing happens
    EXPECT_FLOAT_EQ(victim.health, 18.0f);

    // A cut of 20 brings the plain troop down; a blunt one knocks it out.
    struct Case {
        int32_t damage_type;
        int32_t troop;
        int32_t status;
    };
    // Both rows end in a knock-out for different reasons: blunt damage on a plain troop, and a cut
    // on a hero.
    const Case cases[] = {{2, 0, kAgentWounded}, {0, 1, kAgentWounded}};
    for (const Case& c : cases) {
        Agent& target = add_human(1, core::Vec4{0.0f, 1.0f, 0.0f, 0.0f});
        target.troop = c.troop;
        target.set_health(10.0f);
        // The hit from above is used again, so weapon, attacker and the raw damage of 12 carry
        // over; the damage taken from health is the 20 set here.
        hit.damage = 20.0f;
        hit.damage_type = c.damage_type;
        target.keep_strongest_hit(hit);
        target.apply_pending_hit();
        EXPECT_EQ(target.status, c.status) << c.damage_type << " on troop " << c.troop;
        EXPECT_EQ(target.death_state, kDeathDying);
        // 20 damage on 10 health stops at 0 and does not leave a negative value.
        EXPECT_FLOAT_EQ(target.health, 0.0f);
    }
    EXPECT_EQ(attacker.knock_out_count, 2);
    // Each fall of a level-20 enemy: 90 x 3.
    EXPECT_EQ(attacker.hit_total, 2 * 270);
}

// A hero who brings an enemy down earns its troop experience, which the
// mission keeps by troop for the campaign to add after the battle: the
// player's troop by the player's multiplier, any other hero by the heroes'.
// Soldiers' experience stays with their agents for their stacks.
TEST_F(HitReactionTest, AHerosFallenEnemiesEarnItsTroopExperienceForTheCampaign)
{
    constexpr int32_t kEnemy = 0, kPlayerHero = 1, kCompanion = 2, kRegular = 3;
    script::TroopText enemy;
    enemy.level = 20;  // (20 + 10)^2 / 10 = 90 a fall
    script::TroopText player = enemy;
    player.id = "trp_player";
    player.flags = 0x10;
    script::TroopText companion = player;
    companion.id = "trp_companion";
    script::TroopText regular = enemy;
    regular.id = "trp_regular";
    // The order of the texts gives the troop numbers kEnemy to kRegular, and copying from the
    // enemy gives all four level 20.
    load_troops(enemy.text() + player.text() + companion.text() + regular.text(), 4);
    // Two global multipliers are changed for this test alone, so the guard is local and stands
    // before the first change.
    test_support::SettingsGuard<config::settings::CampaignSettings> multipliers(config::settings::campaign);
    config::settings::campaign.fPlayerExperienceMultiplier = 2.0f;
    config::settings::campaign.fHeroExperienceMultiplier = 1.5f;
    Mission& m = the_mission();
    m.campaign.player_troop = kPlayerHero;
    for (int32_t a = 0; a < 2; ++a)
        m.get_team_relations(a).relations = {};
    m.get_team_relations(0).relations[1] = kRelationHostile;
    m.get_team_relations(1).relations[0] = kRelationHostile;

    struct Case {
        const char* what;
        int32_t attacker_troop;
        int32_t victim_team;
        uint32_t template_flags;
        int32_t falls;
        std::map<int32_t, int32_t> hero_xp;
        int32_t hit_total;
    };
    // A fall is worth 90: the player's troop gets 90 x 2 = 180, or 360 for two, and the companion
    // 90 x 1.5 = 135. The knock-out-only mission pays 9 x 2 = 18. The soldier gets no multiplier
    // from the settings; his agent's total is 90 x 3 = 270.
    const Case cases[] = {
        {"the player's hero", kPlayerHero, 1, 0, 1, {{kPlayerHero, 180}}, 0},
        {"two falls add up", kPlayerHero, 1, 0, 2, {{kPlayerHero, 360}}, 0},
        {"a companion", kCompanion, 1, 0, 1, {{kCompanion, 135}}, 0},
        {"a knock-out-only mission", kPlayerHero, 1, kTemplateKnockOutOnly, 1, {{kPlayerHero, 18}}, 0},
        {"no enemy", kPlayerHero, 0, 0, 1, {}, 0},
        {"a soldier", kRegular, 1, 0, 1, {}, 270},
    };
    for (const Case& c : cases) {
        // The mission adds to this record from fall to fall, so it is emptied for each row but not
        // between the falls within a row.
        m.campaign.hero_xp.clear();
        m.template_flags = c.template_flags;
        Agent& attacker = add_human(0);
        attacker.troop = c.attacker_troop;
        for (int32_t fall = 0; fall < c.falls; ++fall) {
            // A new victim for each fall, as the one before is already down.
            Agent& victim = add_human(c.victim_team, core::Vec4{0.0f, 1.0f, 0.0f, 0.0f});
            victim.troop = kEnemy;
            victim.set_health(10.0f);
            Hit hit;
            hit.attacker = attacker.id();
            hit.weapon = script::ItemSlot(kSword, 0);
            hit.damage = 20.0f;
            hit.raw_damage = 20.0f;
            victim.keep_strongest_hit(hit);
            victim.apply_pending_hit();
            // is_alive must be false for a knocked-out man as well, since in the knock-out-only
            // row the victim is not killed.
            ASSERT_FALSE(victim.is_alive()) << c.what;
        }
        // The whole map is compared, so an entry for another troop, even one of 0, fails the row.
        EXPECT_EQ(m.campaign.hero_xp, c.hero_xp) << c.what;
        EXPECT_EQ(attacker.hit_total, c.hit_total) << c.what;
    }
    // Leaves the mission without the flags of whichever row came last.
    m.template_flags = 0;
}

TEST_F(HitReactionTest, AScriptedSurvivorGetsItsHealthBack)
{
    Agent& victim = add_human(1);
    victim.no_death = 1;
    // Above the 5 health he has left, so the check can tell a refill to the maximum from a return
    // to the health before the blow.
    victim.max_health = 40.0f;
    victim.set_health(5.0f);
    Hit hit;
    hit.damage = 20.0f;
    victim.keep_strongest_hit(hit);
    victim.apply_pending_hit();
    EXPECT_TRUE(victim.is_alive());
    EXPECT_FLOAT_EQ(victim.health, 40.0f);
    // The blow still shows: he is kept alive but goes down as if knocked over.
    EXPECT_EQ(victim.channels[kLowerChannel].requested, kActionKnockDown);
}

TEST_F(HitReactionTest, KillIcons)
{
    Agent& victim = add_human(1);
    struct Case {
        int32_t weapon;
        int32_t bone;
        int32_t icon;
    };
    // The bow gives 0 for a head and 4 elsewhere. Sword and mace are both one-handed and share 12,
    // the polearm gives 17, and a hit without a weapon gives 2.
    const Case cases[] = {{-1, 0, 2}, {kBow, 9, 0}, {kBow, 0, 4}, {kSword, 0, 12}, {kSpear, 0, 17}, {kMace, 0, 12}};
    for (const Case& c : cases) {
        Hit hit;
        hit.weapon = c.weapon >= 0 ? script::ItemSlot(c.weapon, 0) : script::ItemSlot();
        hit.bone = c.bone;
        // The icon is written into the hit that is passed in. No damage is applied, so one victim
        // serves for all the rows.
        victim.classify_kill_icon(hit);
        EXPECT_EQ(hit.kill_icon, c.icon) << c.weapon << " " << c.bone;
    }
}

// A player's horse that falls under him in a mission that wears horses:
// one chance in five that a sound horse goes lame and a lame one is lost.
TEST_F(HitReactionTest, ThePlayersFallenHorseWearsInTheCampaign)
{
    script::ItemText horse_kind;
    horse_kind.id = "itm_horse";
    horse_kind.flags = 1;  // a horse
    load_item_kinds({horse_kind});
    script::TroopText player_troop;
    load_troops(player_troop.text(), 1);
    // Makes troop 0 the player's, so that the horse slot watched below is the one the fall wears
    // down.
    campaign().player_troop = 0;
    // The first draw of a sequence seeded so: below 0.2, and not.
    auto seed_whose_first_draw = [](bool low) {
        // Tries seeds from 1 upwards until the first draw falls on the wanted side of 0.2. The
        // search uses up the generator's state, so the caller has to seed again with the result.
        for (uint32_t seed = 1;; ++seed) {
            core::crt_srand(seed);
            if ((core::random_unit_float() < 0.2f) == low)
                return seed;
        }
    };
    struct Case {
        int32_t modifier;
        bool low_draw;
        uint32_t template_flags;
        int32_t kind_after;
        int32_t modifier_after;
        const char* message;
    };
    // With a low draw a horse of modifier 0 becomes 30 and stays in its slot, while one of 30 or
    // 31 is lost and leaves kind -1. The last two rows take away one condition each, the low draw
    // and the mission flag, and expect neither wear nor a message.
    const Case cases[] = {
        {0, true, kTemplateHorsesHittable, 0, 30, "ui_horse_crippled"},
        {30, true, kTemplateHorsesHittable, -1, 0, "ui_horse_fell_dead"},
        {31, true, kTemplateHorsesHittable, -1, 0, "ui_horse_fell_dead"},
        {0, false, kTemplateHorsesHittable, 0, 0, nullptr},
        {0, true, 0, 0, 0, nullptr},
    };
    Mission& m = the_mission();
    for (const Case& c : cases) {
        // A reference into the troop's equipment, so the checks after the fall see what die has
        // changed there.
        script::ItemSlot& slot = script::get_troop(0).equipment[script::kEquipmentHorse];
        slot = script::ItemSlot(0);
        slot.set_modifier(c.modifier);
        m.template_flags = c.template_flags;
        Agent& rider = add_human(0);
        Agent& horse = add_agent(kAgentHorse, 0);
        rider.mount = horse.id();
        horse.rider = rider.id();
        m.player_agent = rider.id();
        clear_log();
        // Seeded after the agents are added and directly before the fall, so that draws made while
        // adding them cannot use up the chosen first value.
        core::crt_srand(seed_whose_first_draw(c.low_draw));
        horse.die(-1, 0);
        EXPECT_EQ(slot.kind, c.kind_after) << c.modifier << " " << c.low_draw;
        // An emptied slot has no horse whose modifier would matter, so the 0 in the rows with kind
        // -1 is not checked.
        if (slot.kind >= 0) {
            EXPECT_EQ(slot.get_modifier(), c.modifier_after) << c.modifier << " " << c.low_draw;
        }
        const std::vector<std::string> shown = screen_lines();
        // This has to be an ASSERT, because shown[0] is read below when a message is expected.
        ASSERT_EQ(shown.size(), c.message ? 1u : 0u) << c.modifier << " " << c.low_draw;
        if (c.message) {
            EXPECT_NE(shown[0].find(c.message), std::string::npos) << shown[0];
        }
        // The agent dies in the battle in each row; the draw decides only what happens to the
        // horse in the player's equipment.
        EXPECT_EQ(horse.status, kAgentKilled);
        EXPECT_EQ(rider.mount, -1) << "the rider is thrown off";
    }
}

}  // namespace

}  // namespace zyn::mission
