// What a party sees on the world map: the range from its spotting skill,
// halved at night; how far off another party shows by its size; the
// parties never reacted to; the cap of 32 in pool order; and the module's
// sight hook run through the script machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "campaign/parties/party_ai_fixture.h"
#include "script/records/troop.h"

namespace zyn::campaign {
namespace {

// The skill number that the range cases set on the scout's hero; the longer range at level 5 shows
// that spotting reads this same skill.
constexpr int32_t kSpottingSkill = 13;

class PartySpottingTest : public PartyAiTest {
protected:
    // A script of that name setting the trigger result.
    void load_sight_hook(int64_t answer)
    {
        load_scripts("1\ngame_check_party_sees_party 0\n" +
                     script::block_text({{test_support::kTestSetResult, {answer}}}));
    }
};

TEST_F(PartySpottingTest, StrengthVisibilityGrowsWithTheTroopsRidersAndHeroesCountingThrice)
{
    struct VisibilityCase {
        const char* name;
        std::vector<PartyStack> stacks;
        float expected;
    };
    // The expected values follow 0.4 + 0.02 per head, with a hero or rider counted as three and a
    // prisoner as one. The mixed party is 3 + 2 * 3 + 5 = 14 heads, giving 0.4 + 0.28 = 0.68.
    // Forty footmen would come to 1.2 and are held at 1.0.
    const std::vector<VisibilityCase> cases = {
        {"nobody", {}, 0.4f},
        {"ten footmen", {regulars(10)}, 0.6f},
        {"a hero", {hero(kHero)}, 0.46f},
        {"four riders", {PartyStack{4, kRider}}, 0.64f},
        {"a hero, riders and prisoners", {hero(kHero), PartyStack{2, kRider}, prisoners(5)}, 0.68f},
        {"a host", {regulars(40)}, 1.0f},
    };
    for (const VisibilityCase& c : cases) {
        const int32_t id = make_party(c.stacks);
        EXPECT_NEAR(party(id).get_strength_visibility(), c.expected, 1e-6f) << c.name;
    }
    // One footman alone would show at 0.42. A map event of 0 is a valid index, not "none", so the
    // party counts as fighting and shows at the full 1.0.
    const int32_t fighting = make_party({regulars(1)});
    party(fighting).map_event = 0;
    EXPECT_EQ(party(fighting).get_strength_visibility(), 1.0f);
}

TEST_F(PartySpottingTest, TheRangeGrowsWithSpottingSkillAndIsHalvedAtNight)
{
    // A party of 30 shows at the whole range: 6.5 x (1 + 0.1 x skill).
    struct RangeCase {
        int32_t skill;
        float hour;
        float distance;
        bool spotted;
    };
    // Each pair of distances brackets a limit: 6.5 by day and 3.25 by night at skill 0, 9.75 and
    // 4.875 at skill 5. The hours pin the edges of the night: 3.9 and 20.0 still count as night,
    // 4.0 already as day.
    const std::vector<RangeCase> cases = {
        {0, 12.0f, 6.4f, true},  {0, 12.0f, 6.6f, false}, {0, 22.0f, 3.2f, true},  {0, 22.0f, 3.3f, false},
        {0, 3.9f, 3.3f, false},  {0, 4.0f, 6.4f, true},   {0, 20.0f, 3.3f, false}, {5, 12.0f, 9.7f, true},
        {5, 12.0f, 9.8f, false}, {5, 2.0f, 4.8f, true},   {5, 2.0f, 4.9f, false},
    };
    for (const RangeCase& c : cases) {
        // The table is emptied for each case, or parties from earlier cases would be spotted as
        // well. The main party is then put at (200, 200), far beyond the longest range, so that
        // only the party under test can appear.
        campaign().parties.reset();
        campaign().main_party = make_party({hero(kPlayerHero)}, 200.0f, 200.0f);
        const int32_t scout = make_party({hero(kHero)}, 0.0f, 0.0f);
        // The skill belongs to the troop record, not to the party, so emptying the party table
        // does not undo it and each case has to set its own level.
        script::get_troop(kHero).set_skill_level(kSpottingSkill, c.skill);
        const int32_t seen = make_party({regulars(30)}, c.distance, 0.0f);
        set_hour(c.hour);
        const std::vector<int32_t> expected = c.spotted ? std::vector<int32_t>{seen} : std::vector<int32_t>{};
        EXPECT_EQ(spotted_by(scout), expected) << c.skill << " at " << c.hour << "h, " << c.distance;
    }
}

TEST_F(PartySpottingTest, ASmallPartyIsSeenOnlyWithinItsShareOfTheRange)
{
    // The two parties not kept in variables stand just outside their limits, at 2.9 against 2.86
    // and at 3.95 against 3.9, so each size is tried on both sides.
    const int32_t scout = make_party({hero(kHero)}, 0.0f, 0.0f);
    const int32_t pair = make_party({regulars(2)}, 2.8f, 0.0f);   // 0.44 x 6.5 = 2.86
    const int32_t band = make_party({regulars(10)}, 0.0f, 3.8f);  // 0.6 x 6.5 = 3.9
    make_party({regulars(2)}, 0.0f, -2.9f);
    make_party({regulars(10)}, -3.95f, 0.0f);
    std::vector<int32_t> seen = spotted_by(scout);
    // Spotted parties come back in pool order, which differs from the order of their ids, so the
    // list is sorted before it is compared.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int32_t>{pair, band}));
    // The distance is the 3-D one.
    party(pair).position.z = 1.0f;
    // Raised by 1, the pair is sqrt(2.8 * 2.8 + 1) = 2.97 away, beyond its limit of 2.86, while
    // its flat distance of 2.8 would still be inside.
    seen = spotted_by(scout);
    EXPECT_EQ(seen, std::vector<int32_t>{band});
}

TEST_F(PartySpottingTest, PartiesOutOfPlayAreNotSpotted)
{
    struct SkipCase {
        const char* name;
        // A plain function pointer is enough because the case lambdas capture nothing. The game is
        // passed too, since some cases change the campaign and not just the party.
        void (*prepare)(Party& other, Game& game);
    };
    const std::vector<SkipCase> cases = {
        {"attached", [](Party& other, Game&) { other.attached_to = 0; }},
        {"disabled", [](Party& other, Game&) { other.flags |= kPartyDisabled; }},
        {"unlabelled", [](Party& other, Game&) { other.flags |= kPartyNoLabel; }},
        {"busy", [](Party& other, Game&) { other.flags |= kPartyBusy; }},
        {"done", [](Party& other, Game&) { other.current_behaviour = kBehaviourDone; }},
        {"a settlement", [](Party& other, Game&) { other.flags |= kPartyStatic; }},
        {"on water", [](Party& other, Game&) { other.current_terrain = kTerrainRiver; }},
        {"the resting main party",
         [](Party& other, Game& game) {
             // Being the main party is not enough to be hidden; the rest settings below are part
             // of the case.
             game.main_party = other.id;
             game.rest_hours = 2.0f;
             game.rest_option_a = 1;
         }},
        {"besieging a settlement",
         [](Party& other, Game& game) {
             // The besieged town is itself a static party placed at (100, 100), out of the scout's
             // range, so it cannot show up in the result. The battle event is what links the other
             // party to it.
             const int32_t town = game.parties.create_party();
             game.get_party(town)->reset();
             game.get_party(town)->id = town;
             game.get_party(town)->flags = kPartyStatic;
             game.get_party(town)->position = core::Vec3(100.0f, 100.0f, 0.0f);
             (void)game.create_battle_event(core::Vec2(1.0f, 0.0f), other.id, town);
         }},
    };
    for (const SkipCase& c : cases) {
        campaign().parties.reset();
        campaign().map_events.clear();
        campaign().main_party = make_party({hero(kPlayerHero)}, 200.0f, 200.0f);
        // Takes back the rest hours that the main party case sets, so that they do not carry over
        // into a later case.
        campaign().rest_hours = -10.0f;
        const int32_t scout = make_ai_party(kKingdom, 10, 0.0f, 0.0f, personality(8, 8));
        const int32_t other = make_ai_party(kRaiders, 10, 1.0f, 0.0f, personality(8, 8));
        // The party must be seen before the change is made. Without this check, an empty list
        // afterwards could come from a bad set-up and not from the state under test.
        ASSERT_EQ(spotted_by(scout), std::vector<int32_t>{other}) << c.name;
        c.prepare(party(other), campaign());
        EXPECT_EQ(spotted_by(scout), std::vector<int32_t>{}) << c.name;
    }
    // Two ships see each other; a party in a field battle stays in sight.
    campaign().parties.reset();
    const int32_t ship = make_ai_party(kKingdom, 10, 0.0f, 0.0f, personality(8, 8));
    const int32_t other_ship = make_ai_party(kRaiders, 10, 1.0f, 0.0f, personality(8, 8));
    // One party is on ocean and the other on river: the two codes differ, but both are water, and
    // that is enough for them to see each other.
    party(ship).current_terrain = kTerrainOcean;
    party(other_ship).current_terrain = kTerrainRiver;
    EXPECT_EQ(spotted_by(ship), std::vector<int32_t>{other_ship});
    const int32_t fighter = make_ai_party(kRaiders, 1, 0.0f, 5.0f, personality(8, 8));
    const int32_t foe = make_ai_party(kMerchants, 1, 50.0f, 50.0f, personality(8, 8));
    ASSERT_GE(campaign().create_battle_event(core::Vec2(0.0f, 5.0f), fighter, foe), 0);
    // The fighter is 4 away. With one man it would show only to 0.42 * 6.5 = 2.73, so the battle
    // is what brings it into sight. The two ships are nearer but stay hidden from a scout on land.
    const int32_t scout = make_ai_party(kKingdom, 1, 0.0f, 1.0f, personality(8, 8));
    EXPECT_EQ(spotted_by(scout), std::vector<int32_t>{fighter});  // seen at the whole range in battle
}

TEST_F(PartySpottingTest, AtMost32PartiesAreCollectedInPoolOrder)
{
    const int32_t scout = make_ai_party(kKingdom, 10, 0.0f, 0.0f, personality(8, 8));
    // The farthest of the forty stands at 0.05 * 40 = 2.0, well inside the 3.9 at which ten men
    // show, so the cap alone decides who is left out.
    for (int32_t i = 0; i < 40; ++i)
        make_ai_party(kRaiders, 10, 0.05f * static_cast<float>(i + 1), 0.0f, personality(8, 8));
    std::vector<int32_t> pool_order;
    const PartyTable& table = campaign().parties;
    // Walks the table by its own iteration, the order the collection is expected to follow, and
    // leaves out the scout and the main party. The walk ends when the id reaches ids_issued.
    for (int32_t id = table.first_id(); id < table.ids_issued(); table.next_id(id)) {
        if (id != scout && id != campaign().main_party)
            pool_order.push_back(id);
    }
    ASSERT_EQ(pool_order.size(), 40u);
    // Slots are handed out from the top of each block of 16, so pool order
    // is not the order the ids were made in.
    ASSERT_NE(pool_order.front(), scout + 1);
    // The first 32 in pool order are kept and the other eight dropped, however near they stand;
    // the collection does not prefer closer parties.
    const std::vector<int32_t> expected(pool_order.begin(), pool_order.begin() + Party::kMaxSpottedParties);
    EXPECT_EQ(spotted_by(scout), expected);
}

TEST_F(PartySpottingTest, TheSightHookDecidesWhoIsSeen)
{
    const int32_t scout = make_ai_party(kKingdom, 10, 0.0f, 0.0f, personality(8, 8));
    const int32_t other = make_ai_party(kRaiders, 10, 1.0f, 0.0f, personality(8, 8));
    EXPECT_TRUE(campaign().party_sees_party(scout, other));  // no hook: seen
    load_sight_hook(0);
    EXPECT_FALSE(campaign().party_sees_party(scout, other));
    EXPECT_EQ(spotted_by(scout), std::vector<int32_t>{});
    // The whole 64-bit answer counts.
    load_sight_hook(int64_t{1} << 32);
    // The low 32 bits of this answer are all zero, so a result cut down to 32 bits would read as
    // "not seen".
    EXPECT_TRUE(campaign().party_sees_party(scout, other));
    EXPECT_EQ(spotted_by(scout), std::vector<int32_t>{other});
    load_scripts("0\n");
}

TEST_F(PartySpottingTest, APartyThatSeesNobodyDoesNotReact)
{
    const int32_t raider = make_ai_party(kRaiders, 10, 5.0f, 5.0f, personality(8, 12, true));
    make_ai_party(kMerchants, 2, 6.0f, 5.0f, personality(4, 2));
    load_sight_hook(0);
    // Nothing but the hook changes between the two decisions: blind, the raider keeps travelling;
    // with the hook gone, the same raider engages the weaker merchants one unit away.
    party(raider).decide_ai();
    EXPECT_EQ(party(raider).current_behaviour, kBehaviourTravelToPoint);
    load_scripts("0\n");
    party(raider).decide_ai();
    EXPECT_EQ(party(raider).current_behaviour, kBehaviourEngage);
}

}  // namespace
}  // namespace zyn::campaign
