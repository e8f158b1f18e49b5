// The action target's texts that come from module data: which container is
// a chest (the site's chest list) and the line of a usable prop, which the
// module's hook may rewrite.

#include <gtest/gtest.h>

#include "core/context/script_registers.h"
#include "core/text/language_table.h"
#include "scene/sites/site.h"
#include "script/interpreter/opcodes.h"
#include "script/script_fixture.h"
#include "windows/battle/battle_view_state.h"
#include "windows/battle/pointers/action_target.h"

namespace zyn::windows {

namespace {

using test_support::local;

TEST(ActionTargetChests, AContainerOpensTheChestTroopItsVariationNamesInTheSitesList)
{
    scene::Site site;
    site.extra_values[0] = 12;
    site.extra_values[1] = 0;
    site.extra_values[2] = 99;  // past the list's count: not a chest
    site.extra_value_count = 2;
    struct ChestCase {
        int32_t variation;
        int32_t troop;
    };
    for (const ChestCase& c : {ChestCase{0, 12}, ChestCase{1, 0}, ChestCase{2, -1}, ChestCase{-1, -1}})
        EXPECT_EQ(chest_troop_of(&site, c.variation), c.troop) << c.variation;
    EXPECT_EQ(chest_troop_of(nullptr, 0), -1);
}

class ActionTargetUseLineTest : public script::ScriptTest {};

TEST_F(ActionTargetUseLineTest, AUsablePropsLineIsWhatTheHookLeavesInStringRegisterZero)
{
    // The hook sees the object's id and the localised "use" text in s0.
    load_scripts("1\ngame_get_use_string 0\n" + script::block_text({{script::kOpStoreParameter, {local(0), 1}},
                                                                    {script::kTestTrace, {local(0)}},
                                                                    {script::kTestTraceText, {0}}}));
    core::script_registers().string_registers[0] = "left over";
    const core::EngineString line = target_action_line(kTargetUsableProp, 7, "ui_use");
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{7}));
    const std::string localized = core::localize(core::EngineString("ui_use")).c_str();
    EXPECT_EQ(m_executor.text_trace, (std::vector<std::string>{localized}));
    EXPECT_EQ(std::string(line.c_str()), localized);

    // Other kinds never run the hook.
    m_executor.trace.clear();
    (void)target_action_line(kTargetContainer, 7, "ui_open");
    EXPECT_TRUE(m_executor.trace.empty());
}

TEST_F(ActionTargetUseLineTest, WithoutTheHookAUsablePropShowsTheLocalisedUseText)
{
    load_scripts("0\n");
    const core::EngineString line = target_action_line(kTargetUsableProp, 3, "ui_use");
    EXPECT_EQ(std::string(line.c_str()), std::string(core::localize(core::EngineString("ui_use")).c_str()));
}

}  // namespace

}  // namespace zyn::windows
