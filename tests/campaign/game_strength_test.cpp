// A party's fighting strength: (level + 12)^2 / 100 for each fit hero and
// each unwounded regular, nothing for prisoners, plus every attached party.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/game_party_fixture.h"
#include "config/campaign_settings.h"
#include "script/records/troop.h"
#include "support/settings_guard.h"

namespace zyn::campaign {
namespace {

// Measures party strength against sums worked out by hand from troop levels and hit points. The
// set-up picks levels whose strengths are easy to tell apart: 9 for the hero, 4 for the player and
// 2.25 for a regular, so a wrong total hints at who was miscounted. Levels and hit points belong
// to the shared troop records and not to the parties, so a test that depends on fitness sets them
// before asking for the strength.
class GameStrengthTest : public GamePartyTest {
protected:
    void SetUp() override
    {
        GamePartyTest::SetUp();
        script::get_troop(kHero).level = 18;              // 30^2 / 100 = 9
        script::get_troop(kPlayerHero).level = 8;         // 4
        script::get_troop(kFirstPlainRegular).level = 3;  // 2.25
    }

    test_support::SettingsGuard<config::settings::CampaignSettings> m_campaign{config::settings::campaign};
};

// A hero counts at 15 hit points and not at 14, so the threshold itself is enough. The player at
// 10 still counts, where another hero would not. Ten regulars with 3 wounded give 7 * 2.25 =
// 15.75. In the mixed party the hero is unfit, leaving 4 + 3 * 2.25 = 10.75.
TEST_F(GameStrengthTest, FitHeroesAndUnwoundedRegularsCountByLevel)
{
    struct StrengthCase {
        const char* name;
        std::vector<PartyStack> stacks;
        float hero_hit_points;
        float player_hit_points;
        float expected;
    };
    // Thresholds: 15 for heroes, 5 for the player's troop.
    const std::vector<StrengthCase> cases = {
        {"a hero", {hero(kHero)}, 50.0f, 50.0f, 9.0f},
        {"a wounded hero", {hero(kHero)}, 14.0f, 50.0f, 0.0f},
        {"a hero at the threshold", {hero(kHero)}, 15.0f, 50.0f, 9.0f},
        {"the player, hurt but above his threshold", {hero(kPlayerHero)}, 50.0f, 10.0f, 4.0f},
        {"the player below his threshold", {hero(kPlayerHero)}, 50.0f, 4.0f, 0.0f},
        {"regulars with wounded", {regulars(10, 3)}, 50.0f, 50.0f, 7 * 2.25f},
        {"prisoners count nothing", {hero(kHero), prisoners(20)}, 50.0f, 50.0f, 9.0f},
        {"a mixed party", {hero(kPlayerHero), hero(kHero), regulars(4, 1)}, 14.0f, 50.0f, 4.0f + 3 * 2.25f},
        {"nobody", {}, 50.0f, 50.0f, 0.0f},
    };
    for (const StrengthCase& c : cases) {
        // Both values are set in every case, because they stay in the troop records and would
        // otherwise carry over to the next one.
        script::get_troop(kHero).hit_points = c.hero_hit_points;
        script::get_troop(kPlayerHero).hit_points = c.player_hit_points;
        const int32_t id = make_party(c.stacks);
        EXPECT_FLOAT_EQ(campaign().get_party_strength(id), c.expected) << c.name;
    }
}

// Attachments are followed through more than one level. The host has 9 + 9 + 2.25 = 20.25, with
// the last party's prisoners left out. The rider has 5 * 2.25 = 11.25: it gains from the party
// attached to it, but not from its host.
TEST_F(GameStrengthTest, AttachedPartiesAddTheirWholeStrength)
{
    const int32_t host = make_party({hero(kHero)});
    const int32_t rider = make_party({regulars(4)});
    const int32_t rider_of_rider = make_party({regulars(2, 1), prisoners(3)});
    campaign().attach_party(rider, host);
    campaign().attach_party(rider_of_rider, rider);
    EXPECT_FLOAT_EQ(campaign().get_party_strength(host), 9.0f + 4 * 2.25f + 2.25f);
    EXPECT_FLOAT_EQ(campaign().get_party_strength(rider), 5 * 2.25f);
}

// Covers an id not yet issued, a negative id and a party that existed and was removed; all three
// give exactly 0.
TEST_F(GameStrengthTest, AMissingOrRemovedPartyHasNoStrength)
{
    const int32_t id = make_party({regulars(4)});
    EXPECT_EQ(campaign().get_party_strength(id + 1), 0.0f);
    EXPECT_EQ(campaign().get_party_strength(-1), 0.0f);
    campaign().remove_party(id);
    EXPECT_EQ(campaign().get_party_strength(id), 0.0f);
}

// The stack of the unknown troop comes first, so the regular behind it counts only if the sum
// skips that stack and carries on.
TEST_F(GameStrengthTest, AnUnknownTroopCountsNothing)
{
    const int32_t id = make_party({PartyStack{5, kTroopCount + 3}, regulars(1)});
    EXPECT_FLOAT_EQ(campaign().get_party_strength(id), 2.25f);
}

}  // namespace
}  // namespace zyn::campaign
