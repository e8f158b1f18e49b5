// What the campaign reads of a troop's levels through the module's hooks:
// the skill modifier added within the skill's range, and the upgrade
// experience a hook sets or the table's when the module has none.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/parties/party_fixture.h"
#include "campaign/troops/troop_levels.h"
#include "script/records/troop.h"

namespace zyn::campaign {
namespace {

class TroopLevelsTest : public PartyTest {
protected:
    // The module's scripts outlive a test: the hooks loaded here would
    // answer for every later test of the program.
    void TearDown() override
    {
        load_scripts("0\n");
        PartyTest::TearDown();
    }
    void load_hook(const char* name, int64_t result)
    {
        load_scripts("1\n" + std::string(name) + " 0\n" +
                     script::block_text({{test_support::kTestSetResult, {result}}}));
    }
};

TEST_F(TroopLevelsTest, TheModulesSkillModifierIsAddedWithinTheSkillsRange)
{
    constexpr int32_t kSkill = 5;
    script::get_troop(kHero).set_skill_level(kSkill, 4);
    struct ModifierCase {
        int64_t modifier;
        int32_t level;
    };
    const std::vector<ModifierCase> cases = {{3, 7}, {-2, 2}, {20, 10}, {-9, 0}};
    for (const ModifierCase& c : cases) {
        load_hook("game_get_skill_modifier_for_troop", c.modifier);
        EXPECT_EQ(get_troop_skill_level(kHero, kSkill, true), c.level) << c.modifier;
        EXPECT_EQ(get_troop_skill_level(kHero, kSkill, false), 4);
    }
}

TEST_F(TroopLevelsTest, TheUpgradeExperienceIsTheHooksAnswerElseTheTables)
{
    script::get_troop(kRecruit).level = 1;
    load_hook("not_the_hook", 5000);
    EXPECT_EQ(get_upgrade_xp(kRecruit), static_cast<int32_t>(1360 * 0.006 + 30.0));
    load_hook("game_get_upgrade_xp", 5000);
    EXPECT_EQ(get_upgrade_xp(kRecruit), 5000);
}

}  // namespace
}  // namespace zyn::campaign
