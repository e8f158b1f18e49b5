// Parties spawned from templates: the record the template names and
// stacks sized within their ranges by the script range.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "campaign/game_party_services_fixture.h"

namespace zyn::campaign {
namespace {

using GameSpawningTest = GamePartyServicesTest;

// Gives the template a distinct value in every field that a spawned party should take over, so a
// field left at its default is noticed.
TEST_F(GameSpawningTest, ASpawnedPartyTakesTheTemplatesRecordAndHoldsItsSpawnPoint)
{
    // Equal minimum and maximum make the stack sizes fixed whatever share is drawn, so exact
    // counts can be checked.
    PartyTemplate& recipe = add_template("pt_raiders", {{kVeteran, 5, 5, 0}, {kHero, 1, 1, kPrisonerStack}});
    recipe.flags = kPartyAlwaysVisible | 7;
    recipe.menu = 4;
    recipe.faction = 3;
    recipe.personality = 0x125;
    core::game_context().network_mode = core::NetworkMode::campaign_server;

    const int32_t id = campaign.spawn_party(core::Vec2{12.0f, -4.0f}, 0);
    ASSERT_TRUE(campaign.party_exists(id));
    const Party& spawned = party(id);
    EXPECT_EQ(spawned.party_template, 0);
    EXPECT_FLOAT_EQ(spawned.position.x, 12.0f);
    EXPECT_FLOAT_EQ(spawned.position.y, -4.0f);
    // No particular heading is expected, just a vector of length 1, within rounding.
    EXPECT_NEAR(std::hypot(spawned.direction.x, spawned.direction.y), 1.0f, 1e-5f);
    EXPECT_EQ(spawned.name, core::EngineString("pt_raiders name"));
    EXPECT_TRUE(spawned.custom_name);
    EXPECT_EQ(spawned.string_id, core::EngineString("pt_raiders"));
    EXPECT_EQ(spawned.flags, recipe.flags);
    EXPECT_EQ(spawned.menu, 4);
    EXPECT_EQ(spawned.faction, 3);
    EXPECT_EQ(spawned.personality, 0x125u);
    EXPECT_EQ(spawned.ai_behaviour, 2);
    // The target point is the spawn point itself, so the party's behaviour starts out holding it
    // in place.
    EXPECT_FLOAT_EQ(spawned.ai_target_point.x, 12.0f);
    EXPECT_FLOAT_EQ(spawned.ai_target_point.y, -4.0f);
    // Each entry is a troop number, with a p added for prisoners: troop 3 is a member and troop 1
    // a prisoner, in the template's order.
    EXPECT_EQ(troops_of(spawned), (std::vector<std::string>{"3", "1p"}));
    EXPECT_EQ(spawned.get_stack(0).count, 5) << "a stack of minimum 5 and maximum 5 always holds 5";
    EXPECT_EQ(recipe.spawned_count, 1);
    ASSERT_FALSE(m_events.lines.empty());
    EXPECT_EQ(m_events.lines.front(), "created " + std::to_string(id));

    // A failed spawn returns -1 and must leave the counts of the other templates alone, so the
    // first one still stands at 1.
    EXPECT_EQ(campaign.spawn_party(core::Vec2{}, 1), -1) << "no template 1";
    EXPECT_EQ(recipe.spawned_count, 1);
}

// count = nearest((maximum - minimum) x share x 0.01) + minimum, the share
// drawn within the script range; a fraction of one half rounds down.
TEST_F(GameSpawningTest, TheScriptRangeSizesEachStackBetweenItsMinimumAndMaximum)
{
    // The hero's range of 0 to 0 can never yield anyone, so he adds no stack even at a share of
    // 200, and the party has two stacks at most.
    add_template("pt_band", {{kVeteran, 2, 12, 0}, {kRecruit, 0, 3, 0}, {kHero, 0, 0, 0}});
    struct Case {
        int32_t range_min;
        int32_t range_max;
        int32_t veterans;
        int32_t recruits;  // 0: no stack
    };
    // At a share of 50 the veterans are (12 - 2) * 0.5 + 2 = 7 and the recruits 3 * 0.5 = 1.5,
    // which becomes 1. At 200 they are 10 * 2 + 2 = 22 and 3 * 2 = 6.
    const Case cases[] = {
        {0, 0, 2, 0},       // the minimum; an empty stack adds nothing
        {100, 100, 12, 3},  // the maximum
        {50, 50, 7, 1},     // 5 more veterans; 1.5 recruits round down to 1
        {200, 200, 22, 6},  // the range may reach beyond the maximum
    };
    for (const Case& c : cases) {
        // Setting both ends of the range to one value leaves the draw a single possible share,
        // which makes the stack sizes exact.
        campaign.script_range_min = c.range_min;
        campaign.script_range_max = c.range_max;
        const int32_t id = make_party();
        campaign.add_template_members(id, 0, false);
        const Party& band = party(id);
        ASSERT_GE(band.stack_count, 1) << c.range_min;
        EXPECT_EQ(band.get_stack(0).troop, kVeteran);
        EXPECT_EQ(band.get_stack(0).count, c.veterans) << c.range_min;
        const int32_t recruits = band.stack_count > 1 ? band.get_stack(1).count : 0;
        EXPECT_EQ(recruits, c.recruits) << c.range_min;
        EXPECT_EQ(band.stack_count, c.recruits > 0 ? 2 : 1) << c.range_min;
    }
}

// A range of 20 to 40 on a spread of 100 gives from 100 * 0.2 + 10 = 30 to 100 * 0.4 + 10 = 50
// men. Fifty draws make a share outside the range likely to show.
TEST_F(GameSpawningTest, ADrawnShareStaysWithinTheScriptRange)
{
    add_template("pt_band", {{kVeteran, 10, 110, 0}});
    campaign.script_range_min = 20;
    campaign.script_range_max = 40;
    for (int32_t draw = 0; draw < 50; ++draw) {
        // Every draw fills a new party, since members added to the same one would build up beyond
        // a single draw.
        const int32_t id = make_party();
        campaign.add_template_members(id, 0, false);
        const int32_t count = party(id).get_stack(0).count;
        EXPECT_GE(count, 30);
        EXPECT_LE(count, 50);
    }
}

// With the last argument true the 3 veterans arrive as prisoners and the template's prisoners as
// members. The new member is listed first although the template names the veterans first.
TEST_F(GameSpawningTest, InvertedTemplateMembersSwapMembersAndPrisoners)
{
    add_template("pt_band", {{kVeteran, 3, 3, 0}, {kFirstPlainRegular, 2, 2, kPrisonerStack}});
    const int32_t id = make_party();
    campaign.add_template_members(id, 0, true);
    EXPECT_EQ(troops_of(party(id)), (std::vector<std::string>{std::to_string(kFirstPlainRegular), "3p"}));
}

TEST_F(GameSpawningTest, AHeroPartyIsNamedAfterItsHeroAndTakesItsFaction)
{
    // A hero's party is made from the template at index 3, so three others must come before
    // pt_hero.
    for (const char* id : {"pt_0", "pt_1", "pt_2", "pt_hero"})
        add_template(id, {});
    script::get_troop(kHero).faction = 6;
    core::game_context().network_mode = core::NetworkMode::campaign_server;
    const int32_t id = campaign.spawn_hero_party(core::Vec2{1.0f, 2.0f}, kHero);
    ASSERT_TRUE(campaign.party_exists(id));
    EXPECT_EQ(party(id).party_template, 3);
    EXPECT_EQ(party(id).get_name(), script::get_troop(kHero).get_name());
    EXPECT_EQ(party(id).faction, 6);
    EXPECT_EQ(troops_of(party(id)), (std::vector<std::string>{std::to_string(kHero)}));
    const std::string n = std::to_string(id);
    // The exact sequence matters as much as the contents: the party is announced first, then the
    // hero joins, and the name and faction taken from him follow.
    EXPECT_EQ(m_events.lines,
              (std::vector<std::string>{"created " + n, "add " + n + " 1 1 0 0", "renamed " + n, "faction " + n}));
    // The troop count is one past the last valid number. Nothing is spawned for it.
    EXPECT_EQ(campaign.spawn_hero_party(core::Vec2{}, kTroopCount), -1) << "no such troop";
}

}  // namespace
}  // namespace zyn::campaign
