// A new campaign puts each troop's soldiers into the division of their kind:
// riders sure of a horse, archers sure of a ranged weapon, everyone else
// the infantry.

#include <gtest/gtest.h>

#include <cstdint>

#include "campaign/campaign_loading.h"
#include "campaign/sample_campaign_fixture.h"
#include "campaign/troop_preparation.h"
#include "script/records/troop.h"

namespace zyn::campaign {
namespace {

TEST(TroopPreparationTest, TheDefaultDivisionFollowsTheTroopFlags)
{
    struct Case {
        const char* what;
        uint64_t flags;
        int32_t division;
    };
    const Case cases[] = {
        {"no flags", 0x0, kInfantryDivision},
        {"a hero with a skin", 0x13, kInfantryDivision},
        {"mounted, no horse guaranteed", 0x400, kInfantryDivision},
        {"a horse guaranteed, not mounted", 0x1000000, kInfantryDivision},
        {"mounted with a horse guaranteed", 0x1000400, kCavalryDivision},
        {"a ranged weapon guaranteed", 0x4000000, kArcherDivision},
        {"a ranged weapon and a horse guaranteed, not mounted", 0x5000000, kArcherDivision},
        {"a mounted archer: the riders win", 0x5000400, kCavalryDivision},
        {"other guarantees only (helmet, armour, boots)", 0x0700000, kInfantryDivision},
        {"the high bits set besides", 0xFFFFFFFF00000000ull, kInfantryDivision},
    };
    for (const Case& c : cases)
        EXPECT_EQ(troop_default_division(c.flags), c.division) << c.what;
}

// The Sample's troops as the module loader reads them, prepared by the
// start of a new campaign.
class SampleTroopPreparationTest : public SampleCampaignTest {
protected:
    void SetUp() override
    {
        SampleCampaignTest::SetUp();
        campaign_loading().create_game(0, 0);
    }
};

TEST_F(SampleTroopPreparationTest, ANewCampaignPutsTheSampleArchersAndRidersInDivisionsOfTheirOwn)
{
    struct Case {
        const char* troop;
        int32_t division;
    };
    const Case cases[] = {
        {"trp_sample_captain", kInfantryDivision},     {"trp_sample_spearman", kInfantryDivision},
        {"trp_sample_infantry", kInfantryDivision},    {"trp_sample_archer", kArcherDivision},
        {"trp_sample_cavalry", kCavalryDivision},      {"trp_sample_outlaw_infantry", kInfantryDivision},
        {"trp_sample_outlaw_archer", kArcherDivision}, {"trp_sample_outlaw_cavalry", kCavalryDivision},
    };
    // A stale class from an earlier game is replaced.
    for (int32_t t = 0; t < script::troop_count(); ++t)
        script::get_troop(t).troop_class = 7;
    campaign_loading().start_new_game();
    for (const Case& c : cases) {
        const script::Troop* found = nullptr;
        for (int32_t t = 0; t < script::troop_count(); ++t) {
            if (script::get_troop(t).id == c.troop)
                found = &script::get_troop(t);
        }
        ASSERT_NE(found, nullptr) << c.troop;
        EXPECT_EQ(found->troop_class, c.division) << c.troop;
    }
}

}  // namespace
}  // namespace zyn::campaign
