// A party's hour of healing: heroes regain hit points up to their maximum,
// wounded regulars recover by chance, nothing heals in a battle, and the
// main party resting with the rest option heals twice as fast.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/troops/troop_progress_fixture.h"
#include "core/context/game_context.h"
#include "script/records/troop.h"

namespace zyn::campaign {
namespace {

// Runs heal_hourly on small parties and checks what one hour did to hit points and wounded counts.
// A hero's hit points are read from its script troop record and a regular's wounds from the
// party's stack. Healing factors of 0 or 1000 take chance out of a test, so one call has a fixed
// result. The base SetUp comes first because it builds the Game and the main party.
class PartyHealingTest : public TroopProgressTest {
protected:
    void SetUp() override
    {
        TroopProgressTest::SetUp();
        for (const int32_t hero : {kPlayerHero, kHero})
            script::get_troop(hero).hit_points = 10.0f;
    }
    static PartyStack stack_of(int32_t troop, int32_t count, int32_t wounded = 0, uint32_t flags = 0)
    {
        return PartyStack{count, troop, flags, 0, wounded, 0, 0.0f};
    }
};

TEST_F(PartyHealingTest, HeroesHealAtTheRateOfTheirPartysState)
{
    struct RateCase {
        const char* what;
        float rest_hours;
        int32_t rest_option;
        bool in_battle;
        float least;
        float most;
    };
    // Wound treatment 0: rate 1, a hero gains 0.33 to 0.495 an hour.
    const std::vector<RateCase> cases = {
        {"marching", -10.0f, 0, false, 0.33f, 0.495f},
        {"resting with the option", 5.0f, 1, false, 0.66f, 0.99f},
        {"resting with the option in a battle", 5.0f, 1, true, 0.66f, 0.99f},
        {"resting without the option", 5.0f, 0, false, 0.33f, 0.495f},
        {"in a battle", -10.0f, 0, true, 0.0f, 0.0f},
        {"resting without the option in a battle", 5.0f, 0, true, 0.0f, 0.0f},
    };
    // Positive rest_hours with the option on doubles the rate and heals even in a battle; either
    // one without the other does not. Hit points go back to 10 for each row, as the troop record
    // carries over.
    for (const RateCase& c : cases) {
        game()->rest_hours = c.rest_hours;
        game()->rest_option_a = c.rest_option;
        main_party().map_event = c.in_battle ? 3 : -1;
        script::get_troop(kPlayerHero).hit_points = 10.0f;
        main_party().heal_hourly();
        const float gained = script::get_troop(kPlayerHero).hit_points - 10.0f;
        // The margins absorb float rounding in the subtraction. With bounds of 0 they vanish, so
        // those rows demand a gain of exactly 0.
        EXPECT_GE(gained, c.least * 0.999f) << c.what;
        EXPECT_LE(gained, c.most * 1.001f) << c.what;
    }
}

TEST_F(PartyHealingTest, APartyAttachedToOneInABattleHealsNothing)
{
    const int32_t carrier = make_party({stack_of(kHero, 1)});
    const int32_t rider = make_party({stack_of(kHero, 1), stack_of(kRecruit, 10, 10)});
    party(rider).attached_to = carrier;
    // Event 0 counts as a battle, and only the carrier is given it: the rider has to find it
    // through attached_to.
    party(carrier).map_event = 0;
    config::settings::campaign.fRegularHealingFactor = 1000.0f;
    party(rider).heal_hourly();
    EXPECT_EQ(script::get_troop(kHero).hit_points, 10.0f);
    EXPECT_EQ(party(rider).get_stack(1).wounded, 10);

    party(carrier).map_event = -1;
    party(rider).heal_hourly();
    EXPECT_GT(script::get_troop(kHero).hit_points, 10.0f);
    EXPECT_EQ(party(rider).get_stack(1).wounded, 0);
}

TEST_F(PartyHealingTest, AHeroHealsNoFurtherThanItsMaximum)
{
    script::Troop& hero = script::get_troop(kPlayerHero);
    // A factor this large carries the gain far past the maximum, so exact equality shows the
    // clamp.
    config::settings::campaign.fPlayerHealingFactor = 1000.0f;
    main_party().heal_hourly();
    EXPECT_EQ(hero.hit_points, static_cast<float>(hero.get_max_hit_points()));
}

TEST_F(PartyHealingTest, WoundedRegularsRecoverByTheirFactorAndTheClientsAreTold)
{
    core::game_context().network_mode = core::NetworkMode::campaign_server;
    // Opposite factors show which setting each party reads: the main party keeps its 2 wounded,
    // the other party loses both.
    config::settings::campaign.fMainPartyRegularHealingFactor = 0.0f;
    config::settings::campaign.fRegularHealingFactor = 1000.0f;
    main_party().add_members(kRecruit, 3, 0, 2, true);
    const int32_t ai = make_party({stack_of(kHero, 1), stack_of(kRecruit, 3, 2)});
    m_events.lines.clear();
    main_party().heal_hourly();
    party(ai).heal_hourly();
    EXPECT_EQ(main_party().get_stack(1).wounded, 2);
    EXPECT_EQ(party(ai).get_stack(1).wounded, 0);
    const std::string p = std::to_string(ai);
    // Each recovery is reported by itself as party, stack and wounded left: 2 wounded give 1, then
    // 0.
    EXPECT_EQ(m_events.lines, (std::vector<std::string>{"wounded " + p + " 1 1", "wounded " + p + " 1 0"}));
}

TEST_F(PartyHealingTest, WoundedPrisonersOfAPartyWithoutMembersStillRecover)
{
    // The only stack holds prisoners, so recovery must not depend on the party having members.
    config::settings::campaign.fRegularHealingFactor = 1000.0f;
    const int32_t id = make_party({stack_of(kRecruit, 4, 4, kPrisonerStack)});
    party(id).heal_hourly();
    EXPECT_EQ(party(id).get_stack(0).wounded, 0);
}

}  // namespace
}  // namespace zyn::campaign
