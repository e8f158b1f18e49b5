// What the single player reads of the hits of his battle: the head shot,
// the damage lines by who took and who dealt the hit, the casualty lines,
// the shot difficulty and the proficiency a hero gains, each applied
// through the victim's pending hit in the mission.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/application_settings.h"
#include "core/text/attribute_names.h"
#include "mission/agent/combat/agent_combat_fixture.h"
#include "mission/agent/combat/hit.h"
#include "mission/agent/combat/hit_lines.h"
#include "mission/agent/combat/hit_rewards.h"
#include "mission/hits/player_tallies.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"
#include "support/settings_guard.h"

namespace zyn::mission {

namespace {

// Strikes agents on a small battlefield and compares the messages on the screen, text and colour
// together, with the expected ones. The fixture puts the player's knight on team 0, bandits on
// team 1 and friends on team 2. Its hit helper clears the log, sends one blow through
// keep_strongest_hit and apply_pending_hit, and returns the lines shown. Tests switch off message
// settings they are not about, so that the lists match exactly. Tallies and proficiencies outlive
// a row, so they are compared as differences or set anew. The last test calls shot_difficulty on
// its own.
struct Line {
    std::string text;
    uint32_t colour;
    bool operator==(const Line&) const = default;
};

// GoogleTest prints a mismatch through this operator, giving the text and the colour in hex. The
// return to decimal is needed because std::hex stays in force on the stream and would change
// numbers printed later.
std::ostream& operator<<(std::ostream& out, const Line& line)
{
    return out << '"' << line.text << "\" 0x" << std::hex << line.colour << std::dec;
}

// A third team, friendly to the player's but not his own, so that the colours for friends and for
// his own side can be told apart.
constexpr int32_t kFriendTeam = 2;

class HitLinesTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        // The tallies are global and the tests add to them; TearDown writes this copy back.
        m_saved_tallies = player_tallies();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        script::ItemText bow;
        bow.id = "itm_bow";
        bow.flags = script::kItemTypeBow;
        load_item_kinds({sword, bow});
        script::TroopText knight;
        knight.id = "trp_knight";
        // The underscore stands for a space in the troop text: the expected lines read "Sir
        // Knight".
        knight.name = "Sir_Knight";
        knight.flags = 0x10;  // a hero
        knight.level = 10;
        script::TroopText bandit;
        bandit.id = "trp_bandit";
        bandit.name = "Bandit";
        // This level is the 20 in the (20 + 10) of the learning test, so changing it shifts the
        // gains expected there.
        bandit.level = 20;
        script::TroopText soldier;
        soldier.id = "trp_soldier";
        soldier.name = "Soldier";
        script::TroopText militia;
        militia.id = "trp_militia";
        militia.name = "Militia";
        militia.flags = 0x80;  // always dies: the player's friends are otherwise spared by chance
        // Troops are numbered by their place in this text, so the order must match kKnight to
        // kMilitia and the count must equal the number of texts joined.
        load_troops(knight.text() + bandit.text() + soldier.text() + militia.text(), 4);
        campaign().player_troop = kKnight;

        Mission& m = the_mission();
        for (int32_t team = 0; team < 3; ++team)
            m.get_team_relations(team).relations = {};
        // Relations are stored per team and direction, so a pair of teams takes two entries. Teams
        // 0 and 2 are friends, and both are hostile to team 1.
        m.get_team_relations(0).relations[1] = kRelationHostile;
        m.get_team_relations(1).relations[0] = kRelationHostile;
        m.get_team_relations(kFriendTeam).relations[1] = kRelationHostile;
        m.get_team_relations(1).relations[kFriendTeam] = kRelationHostile;
        m.get_team_relations(0).relations[kFriendTeam] = kRelationFriendly;
        m.get_team_relations(kFriendTeam).relations[0] = kRelationFriendly;
        m.get_team_relations(0).relations[0] = kRelationFriendly;
        m.get_team_relations(1).relations[1] = kRelationFriendly;

        m_player = &human(0, kKnight, core::Vec4{});
        m.player_agent = m_player->id();
    }
    void TearDown() override
    {
        player_tallies() = m_saved_tallies;
        AgentCombatTest::TearDown();
    }
    static constexpr int32_t kKnight = 0, kBandit = 1, kSoldier = 2, kMilitia = 3;
    static constexpr int32_t kSword = 0, kBow = 1;

    // Gives the agent 100 health, the figure to reckon with when several rows strike the same man.
    Agent& human(int32_t team, int32_t troop, const core::Vec4& at)
    {
        Agent& agent = add_human(team, at);
        agent.troop = troop;
        agent.set_health(100.0f);
        return agent;
    }
    // A horse of `team` carrying `rider`.
    Agent& horse_of(Agent& rider)
    {
        Agent& horse = add_agent(kAgentHorse, rider.team);
        horse.position = rider.position;
        horse.set_health(100.0f);
        // The link is written at both ends, rider to horse and horse to rider.
        horse.rider = rider.id();
        rider.mount = horse.id();
        return horse;
    }
    // `victim` takes a hit of `damage` from `attacker` (-1 none) with `weapon`
    // (-1 none) on `bone`; the lines shown by it.
    std::vector<Line> hit(Agent& victim, int32_t attacker, int32_t weapon, int32_t bone, float damage,
                          int32_t damage_type = 0)
    {
        // Cleared first, so that the lines returned belong to this blow alone.
        clear_log();
        Hit h;
        h.attacker = attacker;
        h.weapon = weapon >= 0 ? script::ItemSlot(weapon, 0) : script::ItemSlot();
        h.bone = bone;
        h.damage = damage;
        // Raw and final damage are the same and the hit's flags stay at their defaults. An arrow
        // here is therefore just a hit whose weapon is a bow.
        h.raw_damage = damage;
        h.damage_type = damage_type;
        victim.keep_strongest_hit(h);
        victim.apply_pending_hit();
        std::vector<Line> lines;
        for (const test_support::ScreenMessage& shown : m_log->screen())
            lines.push_back({shown.text, shown.argb});
        return lines;
    }

    Agent* m_player = nullptr;
    test_support::SettingsGuard<config::settings::MessagesSettings> m_messages{config::settings::messages};

private:
    PlayerTallies m_saved_tallies;
};

TEST_F(HitLinesTest, AHitShowsTheLinesOfWhoDealtAndWhoTookIt)
{
    // An arrow at an enemy would otherwise add difficulty and learning lines to the exact lists
    // below.
    config::settings::messages.bShowProficiencyGain = false;
    config::settings::messages.bShowShotDifficulty = false;
    Agent& player = *m_player;
    Agent& players_horse = horse_of(player);
    Agent& bandit = human(1, kBandit, core::Vec4{0.0f, 3.0f, 0.0f, 0.0f});
    Agent& rider = human(1, kBandit, core::Vec4{3.0f, 3.0f, 0.0f, 0.0f});
    Agent& ridden_horse = horse_of(rider);
    Agent& other = human(1, kBandit, core::Vec4{-3.0f, 3.0f, 0.0f, 0.0f});
    const uint32_t taken = kReceivedDamageColour;
    const uint32_t dealt = kDeliveredDamageColour;
    struct Case {
        const char* name;
        Agent* victim;
        int32_t attacker;
        int32_t weapon;
        int32_t bone;
        bool show_damage;
        std::vector<Line> lines;
    };
    // The rows share their victims, so damage adds up: the bandit is struck four times for 12 and
    // has lost 48 of 100 health at the end. Eight such blows make 96; a ninth would bring him
    // down. The head is bone 9 on a man and bone 7 on a horse.
    const Case cases[] = {
        {"the player's arrow in a head",
         &bandit,
         player.id(),
         kBow,
         9,
         true,
         {{"Head shot!", kHeadShotColour}, {"Delivered 12 damage.", dealt}}},
        {"the player's arrow in a horse's head",
         &ridden_horse,
         player.id(),
         kBow,
         7,
         true,
         {{"Head shot!", kHeadShotColour}, {"Delivered 12 damage to horse.", dealt}}},
        {"the player's sword on a head: no head shot",
         &bandit,
         player.id(),
         kSword,
         9,
         true,
         {{"Delivered 12 damage.", dealt}}},
        {"an arrow in a body", &bandit, player.id(), kBow, 0, true, {{"Delivered 12 damage.", dealt}}},
        // The player's own agent and his horse take half (fDamageToSelf).
        {"the player is struck", &player, bandit.id(), kSword, 0, true, {{"Received 6 damage.", taken}}},
        {"the player's horse is struck",
         &players_horse,
         bandit.id(),
         kSword,
         0,
         true,
         {{"Horse received 6 damage.", taken}}},
        {"the player's horse charges",
         &other,
         players_horse.id(),
         -1,
         0,
         true,
         {{"Horse charged for 12 damage.", dealt}}},
        {"others' fights", &other, bandit.id(), kBow, 9, true, {}},
        {"damage lines off", &bandit, player.id(), kBow, 9, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting covers the head shot line too: the last row repeats the first with it off
        // and expects an empty list.
        config::settings::messages.bShowDamage = c.show_damage;
        // Whole lists are compared, so order counts (the head shot comes before the damage) and an
        // extra line fails the row.
        EXPECT_EQ(hit(*c.victim, c.attacker, c.weapon, c.bone, 12.0f), c.lines);
    }
}

TEST_F(HitLinesTest, AFallShowsItsCasualtyLineAndCountsForThePlayer)
{
    Agent& player = *m_player;
    Agent& bandit = human(1, kBandit, core::Vec4{0.0f, 3.0f, 0.0f, 0.0f});
    config::settings::messages.bShowProficiencyGain = false;
    config::settings::messages.bShowShotDifficulty = false;
    config::settings::messages.bShowDamage = false;
    struct Case {
        const char* name;
        int32_t victim_team;
        int32_t victim_troop;
        // Null means that nobody dealt the blow; it is passed on as attacker -1 and gives the
        // "fell dead" and "fell unconscious" wordings.
        Agent* attacker;
        int32_t damage_type;  // 0 kills a plain troop, 2 knocks it out
        bool show;
        std::vector<Line> lines;
        // A friend brought down counts twice, in the plain tally and in the friendly one: killing
        // one adds {1, 1, 0, 0}, knocking one out {0, 0, 1, 1}.
        PlayerTallies tallies;  // the player's, added by the fall
    };
    // The militia serves for deaths on the player's and the friends' side, and the soldier for
    // knock-outs, because a troop flagged to die would not be knocked out by a blunt blow. The
    // line's colour follows the victim's side, whoever struck him.
    const Case cases[] = {
        {"the player kills a bandit",
         1,
         kBandit,
         &player,
         0,
         true,
         {{"Bandit killed by Sir Knight.", kOtherCasualtyColour}},
         {1, 0, 0, 0}},
        {"a bandit knocks out one of the player's team",
         0,
         kSoldier,
         &bandit,
         2,
         true,
         {{"Soldier knocked unconscious by Bandit.", kOwnSideKnockedOutColour}},
         {}},
        {"a bandit kills one of the player's team",
         0,
         kMilitia,
         &bandit,
         0,
         true,
         {{"Militia killed by Bandit.", kOwnSideKilledColour}},
         {}},
        {"a friend of the player falls",
         kFriendTeam,
         kMilitia,
         &bandit,
         0,
         true,
         {{"Militia killed by Bandit.", kFriendKilledColour}},
         {}},
        {"the player kills a friend",
         kFriendTeam,
         kMilitia,
         &player,
         0,
         true,
         {{"Militia killed by Sir Knight.", kFriendKilledColour}},
         {1, 1, 0, 0}},
        {"a friend knocked out",
         kFriendTeam,
         kSoldier,
         &bandit,
         2,
         true,
         {{"Soldier knocked unconscious by Bandit.", kFriendKnockedOutColour}},
         {}},
        {"the player knocks out a friend",
         kFriendTeam,
         kSoldier,
         &player,
         2,
         true,
         {{"Soldier knocked unconscious by Sir Knight.", kFriendKnockedOutColour}},
         {0, 0, 1, 1}},
        {"nobody's blow", 1, kBandit, nullptr, 0, true, {{"Bandit fell dead.", kOtherCasualtyColour}}, {}},
        {"nobody's blunt blow", 1, kBandit, nullptr, 2, true, {{"Bandit fell unconscious.", kOtherCasualtyColour}}, {}},
        {"casualty lines off", 1, kBandit, &player, 0, false, {}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config::settings::messages.bShowCasualties = c.show;
        Agent& victim = human(c.victim_team, c.victim_troop, core::Vec4{0.0f, 2.0f, 0.0f, 0.0f});
        // 10 health against 20 damage: a single blow brings the victim down in each row.
        victim.set_health(10.0f);
        // This must be a copy. player_tallies returns a reference to the running totals, which the
        // fall is about to change.
        const PlayerTallies before = player_tallies();
        const int32_t kills = c.attacker ? c.attacker->kill_count : 0;
        const int32_t knock_outs = c.attacker ? c.attacker->knock_out_count : 0;
        EXPECT_EQ(hit(victim, c.attacker ? c.attacker->id() : -1, kSword, 0, 20.0f, c.damage_type), c.lines);
        const bool knocked_out = c.damage_type == 2;
        EXPECT_EQ(victim.status, knocked_out ? kAgentWounded : kAgentKilled);
        // The attacker agent's own counts rise for friend and foe alike, and for the bandit as
        // well; the player's tallies rise only for falls the player caused.
        if (c.attacker) {
            EXPECT_EQ(c.attacker->kill_count, kills + (knocked_out ? 0 : 1));
            EXPECT_EQ(c.attacker->knock_out_count, knock_outs + (knocked_out ? 1 : 0));
        }
        const PlayerTallies& after = player_tallies();
        EXPECT_EQ(after.kills - before.kills, c.tallies.kills);
        EXPECT_EQ(after.friendly_kills - before.friendly_kills, c.tallies.friendly_kills);
        EXPECT_EQ(after.knock_outs - before.knock_outs, c.tallies.knock_outs);
        EXPECT_EQ(after.friendly_knock_outs - before.friendly_knock_outs, c.tallies.friendly_knock_outs);
    }
}

// The hero's troop learns with every hit on an enemy: (20 + 10) x 0.05 x d
// before the shot difficulty, raised by a fiftieth of that. A bandit
// standing 10 m from the archer makes a shot of difficulty
// (4 x 0.25) x (14 x 0.25) x 0.3 = 1.05 (1.26 read for a head).
TEST_F(HitLinesTest, AHeroLearnsFromHisHitsAndThePlayerReadsHowMuch)
{
    config::settings::messages.bShowDamage = false;
    Agent& player = *m_player;
    struct Case {
        const char* name;
        int32_t victim_team;
        int32_t weapon;
        int32_t bone;
        float damage;
        float starting;  // the troop's proficiency with the weapon before the hit
        bool learns;
        int32_t whole_gain;      // of the proficiency, truncated, which the line shows
        const char* difficulty;  // the shot difficulty line; null none
    };
    // The amount learned is 30 x 0.05 x damage x difficulty x 0.02: 1.2 for a sword blow of 40,
    // 0.06 for one of 2 and 12 for one of 400. Starting at 50.9 leaves the small gain just short
    // of 51. The strong blow ends 14 whole points higher, not 12, so raise_proficiency does more
    // than add its argument.
    const Case cases[] = {
        {"a sword blow", 1, kSword, 0, 40.0f, 50.0f, true, 1, nullptr},
        {"an arrow in a body", 1, kBow, 0, 40.0f, 50.0f, true, 1, "Shot difficulty: 1.05"},
        {"an arrow in a head", 1, kBow, 9, 40.0f, 50.0f, true, 1, "Shot difficulty: 1.26"},
        {"a small gain shows no line", 1, kSword, 0, 2.0f, 50.9f, true, 0, nullptr},
        {"a strong blow", 1, kSword, 0, 400.0f, 50.0f, true, 14, nullptr},
        {"no gain on a friend", kFriendTeam, kSword, 0, 40.0f, 50.0f, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script::Troop& troop = script::get_troop(kKnight);
        const int32_t index = script::find_item_kind(c.weapon)->get_proficiency_index(false);
        // Set anew for each row, since the troop keeps what it learned from the hits before.
        troop.proficiencies[static_cast<size_t>(index)] = c.starting;
        // Copied before the hit and then raised through raise_proficiency itself, so the test
        // checks the amount passed in without spelling out how that amount is applied.
        script::Troop expected = troop;
        // Index 3 is the one the bow rows get. The head row uses 1.05 as well: the 1.26 is shown
        // to the player but is not what the gain is reckoned from.
        const float difficulty = index == 3 ? 1.05f : 1.0f;
        expected.raise_proficiency(30.0f * 0.05f * c.damage * difficulty * 0.02f, index);
        // The player stands at the origin, so this is a shot of 10 m; moving the victim changes
        // both the difficulty lines and the gain.
        Agent& victim = human(c.victim_team, c.victim_team == 1 ? kBandit : kSoldier,
                              core::Vec4{0.0f, 10.0f, 0.0f, 0.0f});
        victim.set_health(1000.0f);  // standing after every blow
        const std::vector<Line> lines = hit(victim, player.id(), c.weapon, c.bone, c.damage);
        const float after = troop.get_proficiency(index);
        if (!c.learns) {
            EXPECT_FLOAT_EQ(after, c.starting);
            EXPECT_TRUE(lines.empty());
            continue;
        }
        EXPECT_NEAR(after, expected.get_proficiency(index), 1e-3f);
        std::vector<Line> wanted;
        if (c.difficulty)
            wanted.push_back({c.difficulty, kShotDifficultyColour});
        const int32_t old = static_cast<int32_t>(c.starting);
        const int32_t now = static_cast<int32_t>(after);
        // The wanted text is built from the value actually reached, so this fixed count is what
        // keeps the check from merely agreeing with itself.
        EXPECT_EQ(now - old, c.whole_gain);
        const std::string name = core::get_proficiency_name(index).c_str();
        // One whole point and several have different sentences, and none gives no line: 50 to 51
        // takes the first wording, 50 to 64 the second with "by 14 to 64".
        if (now - old == 1)
            wanted.push_back({"You have improved your proficiency in " + name + " to " + std::to_string(now) + ".",
                              kProficiencyGainColour});
        else if (now - old > 1)
            wanted.push_back({"Your proficiency in " + name + " has improved by " + std::to_string(now - old) + " to " +
                                  std::to_string(now) + ".",
                              kProficiencyGainColour});
        EXPECT_EQ(lines, wanted);
    }
}

// Works on plain values and needs no mission. The rows follow (4 + crossing speed) x 0.25 times (4
// + distance) x 0.25 times 0.3, held between 1 and 12.
TEST(ShotDifficulty, GrowsWithDistanceAndCrossingSpeedWithin1And12)
{
    struct Case {
        core::Vec3 velocity;
        core::Vec3 offset;
        float difficulty;
    };
    // The limits traced: at 1 m, 1 x 1.25 x 0.3 = 0.375 is raised to 1; at 100 m with a crossing
    // speed of 50, 13.5 x 26 x 0.3 = 105.3 is cut to 12.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 10.0f, 0.0f}, 1.05f},
        {{5.0f, 0.0f, 0.0f}, {0.0f, 10.0f, 0.0f}, 2.3625f},  // (9 x 0.25) x 3.5 x 0.3
        {{0.0f, 5.0f, 0.0f}, {0.0f, 10.0f, 0.0f}, 1.05f},    // running straight away crosses nothing
        {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1.0f},      // close: at least 1
        {{50.0f, 0.0f, 0.0f}, {0.0f, 100.0f, 0.0f}, 12.0f},  // at most 12
    };
    for (const Case& c : cases)
        EXPECT_NEAR(shot_difficulty(c.velocity, c.offset), c.difficulty, 1e-4f) << c.velocity.x << " " << c.offset.y;
}

}  // namespace

}  // namespace zyn::mission
