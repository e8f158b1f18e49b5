// Experience given to a party: its shares over the member stacks, and the
// upgrades the regular stacks earned, with the upgrade choice, a stack of
// the target troop or none, and the clients told in campaign network mode 5.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/troops/troop_progress_fixture.h"
#include "core/context/game_context.h"
#include "script/records/troop.h"

namespace zyn::campaign {
namespace {

constexpr int32_t kSecondChoice = kFirstPlainRegular;

class PartyExperienceTest : public TroopProgressTest {
protected:
    // Regulars of kRecruit, `upgradable` of them ready for their upgrade.
    static PartyStack recruits(int32_t count, int32_t upgradable, int32_t wounded)
    {
        return PartyStack{count, kRecruit, 0, 0, wounded, upgradable, 0.0f};
    }
    static PartyStack stack_of(int32_t troop, int32_t count, int32_t wounded = 0)
    {
        return PartyStack{count, troop, 0, 0, wounded, 0, 0.0f};
    }
    // Each stack as "troop count wounded upgradable".
    static std::vector<std::string> stacks_of(const Party& p)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < p.stack_count; ++i) {
            const PartyStack& s = p.get_stack(i);
            out.push_back(std::to_string(s.troop) + " " + std::to_string(s.count) + " " + std::to_string(s.wounded) +
                          " " + std::to_string(s.upgradable));
        }
        return out;
    }
};

TEST_F(PartyExperienceTest, TheUpgradeChoiceTakesTheSecondTroopOnlyWhereThereIsOne)
{
    struct ChoiceCase {
        int32_t choice;
        int32_t second;
        int32_t troop;
    };
    const std::vector<ChoiceCase> cases = {
        {1, kSecondChoice, kVeteran},
        {2, kSecondChoice, kSecondChoice},
        {2, 0, kVeteran},  // no second upgrade troop: the first
        {1, 0, kVeteran},
    };
    for (const ChoiceCase& c : cases) {
        script::get_troop(kRecruit).upgrade_troop_2 = c.second;
        const int32_t id = make_party({stack_of(kHero, 1), recruits(4, 4, 0)});
        game()->give_party_xp(id, 0, c.choice);
        EXPECT_EQ(party(id).get_stack(1).troop, c.troop) << c.choice << " " << c.second;
    }
}

TEST_F(PartyExperienceTest, AFullyUpgradableStackChangesTroopInPlaceAndKeepsItsWounded)
{
    core::game_context().network_mode = core::NetworkMode::campaign_server;
    const int32_t id = make_party({stack_of(kHero, 1), recruits(5, 5, 2), stack_of(kFirstPlainRegular + 1, 3)});
    party(id).get_stack(1).experience = 12.0f;
    m_events.lines.clear();
    game()->give_party_xp(id, 0, 1);
    EXPECT_EQ(stacks_of(party(id)), (std::vector<std::string>{"1 1 0 0", "3 5 2 0", "5 3 0 0"}));
    EXPECT_EQ(party(id).get_stack(1).experience, 0.0f);
    EXPECT_TRUE(m_events.lines.empty());
}

TEST_F(PartyExperienceTest, UpgradedTroopsJoinTheStackOfTheirNewTroop)
{
    core::game_context().network_mode = core::NetworkMode::campaign_server;
    // Four of five upgraded, three wounded: the two beyond the healthy one come wounded.
    const int32_t partial = make_party({stack_of(kHero, 1), recruits(5, 4, 3), stack_of(kVeteran, 2, 1)});
    m_events.lines.clear();
    game()->give_party_xp(partial, 0, 1);
    EXPECT_EQ(stacks_of(party(partial)), (std::vector<std::string>{"1 1 0 0", "2 1 1 0", "3 6 3 0"}));
    const std::string p = std::to_string(partial);
    EXPECT_EQ(m_events.lines, (std::vector<std::string>{"size " + p + " 2 6", "wounded " + p + " 2 3",
                                                        "size " + p + " 1 1", "wounded " + p + " 1 1"}));

    // All of them: the stack leaves and the walk goes on at its place.
    const int32_t whole = make_party({stack_of(kHero, 1), recruits(3, 3, 1), stack_of(kVeteran, 2)});
    game()->give_party_xp(whole, 0, 1);
    EXPECT_EQ(stacks_of(party(whole)), (std::vector<std::string>{"1 1 0 0", "3 5 1 0"}));
}

TEST_F(PartyExperienceTest, PartlyUpgradedTroopsWithoutATargetStackFormANewOne)
{
    const int32_t id = make_party({stack_of(kHero, 1), recruits(5, 2, 4)});
    game()->give_party_xp(id, 0, 1);
    EXPECT_EQ(stacks_of(party(id)), (std::vector<std::string>{"1 1 0 0", "2 3 3 0", "3 2 1 0"}));
}

TEST_F(PartyExperienceTest, APartyAtItsMemberLimitKeepsTroopsItHasNoRoomToUpgrade)
{
    config::settings::campaign.iBaseCompanionLimit = 5;
    config::settings::campaign.iLeadershipSkillBonus = 0;
    const int32_t id = make_party({stack_of(kHero, 1), recruits(4, 2, 0)});
    party(id).flags |= kPartyLimitMembers;
    game()->give_party_xp(id, 0, 1);
    EXPECT_EQ(party(id).count_member_troops(), 5);
    EXPECT_EQ(stacks_of(party(id)), (std::vector<std::string>{"1 1 0 0", "2 4 0 2"}));
}

TEST_F(PartyExperienceTest, ExperienceIsSharedByHeroesAndRegularsAndNotByPrisoners)
{
    // Shares: the leader 10 (the player's hero), a hero 3, seven regulars 7; 2000 / 20 each.
    script::get_troop(kHero).experience = 0;
    script::get_troop(kPlayerHero).experience = 0;
    main_party().add_members(kHero, 1, 0, 0, true);
    main_party().add_members(kFirstPlainRegular, 7, 0, 0, true);
    main_party().add_members(kRecruit, 50, kPrisonerStack, 0, true);
    game()->give_party_xp(game()->main_party, 2000, 1);
    EXPECT_GE(script::get_troop(kPlayerHero).experience, 750);
    EXPECT_LE(script::get_troop(kPlayerHero).experience, 1250);
    EXPECT_GE(script::get_troop(kHero).experience, 225);
    EXPECT_LE(script::get_troop(kHero).experience, 375);
    EXPECT_EQ(main_party().get_stack(3).experience, 0.0f);  // the prisoners
}

TEST_F(PartyExperienceTest, RegularsGatherTheirShareTowardTheirUpgrade)
{
    const int32_t id = make_party({stack_of(kHero, 1), recruits(10, 0, 0)});
    script::get_troop(kHero).experience = 0;
    // 13000 over 13 shares: each recruit about 1000, far past its upgrade.
    game()->give_party_xp(id, 13000, 1);
    EXPECT_EQ(stacks_of(party(id)), (std::vector<std::string>{"1 1 0 0", "3 10 0 0"}));
}

TEST_F(PartyExperienceTest, APartyThatIsNotLiveGetsNothing)
{
    const int32_t id = make_party({stack_of(kHero, 1), recruits(4, 4, 0)});
    const Party* record = &party(id);  // the pool keeps the record
    game()->parties.remove(id);
    game()->give_party_xp(id, 500, 1);
    EXPECT_EQ(record->get_stack(1).troop, kRecruit);
    EXPECT_EQ(record->get_stack(1).upgradable, 4);
    game()->give_party_xp(12345, 500, 1);  // never issued
}

}  // namespace
}  // namespace zyn::campaign
