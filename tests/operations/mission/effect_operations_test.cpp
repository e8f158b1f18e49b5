// The light colour and the effect offset that scripts set, run as a compiled
// block through the interpreter and read back by the light the mission makes
// next; without the campaign game both stay as they were.

#include <gtest/gtest.h>

#include <memory>

#include "core/math/light.h"
#include "mission/mission.h"
#include "operations/operation_fixture.h"
#include "script/interpreter/script_interpreter.h"
#include "script/triggers/trigger_context.h"

namespace zyn::operations {
namespace {

using test_support::reg;

class EffectOperationTest : public OperationTest {
protected:
    void TearDown() override
    {
        script::trigger_context() = m_saved;
        OperationTest::TearDown();
    }
    // Red from register 1, the rest literal; the offset below the ground in x.
    static script::StatementBlock colour_and_offset_block()
    {
        return test_support::make_block({
            {script::kOpAssign, {reg(1), 150}},
            {script::kOpSetLightColor, {reg(1), 50, 25}},
            {script::kOpSetEffectOffset, {-250, 100, 75}},
        });
    }

    script::TriggerContext m_saved = script::trigger_context();
};

TEST_F(EffectOperationTest, TheLightAScriptMakesTakesTheColourAndOffsetItsBlockSet)
{
    install_game();
    script::StatementBlock block = colour_and_offset_block();
    ASSERT_TRUE(script::run_statement_block(block, 0, 0, 0, nullptr, nullptr));
    ASSERT_FALSE(block.compiled.statements.empty()) << "run from its compiled form";

    const std::unique_ptr<core::Light> light = mission::Mission::create_light(0.25f, 3.0f, 0.0f);
    ASSERT_NE(light, nullptr);
    const core::Color expected(1.5f, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(light->color, expected);
    EXPECT_EQ(light->second_color, expected);
    EXPECT_FLOAT_EQ(light->position.x, -2.5f);
    EXPECT_FLOAT_EQ(light->position.y, 1.0f);
    EXPECT_FLOAT_EQ(light->position.z, 0.75f);
    EXPECT_FLOAT_EQ(light->radius, 22.5f) << "no radius: 10 x (r + g + b)";
    EXPECT_FLOAT_EQ(light->flicker_magnitude, 0.25f);
    EXPECT_FLOAT_EQ(light->flicker_speed, 3.0f);
}

TEST_F(EffectOperationTest, WithoutTheGameTheColourAndOffsetStayAsTheyWere)
{
    script::TriggerContext& context = script::trigger_context();
    context.set_light_color(0.1f, 0.2f, 0.3f);
    context.set_effect_offset(4.0f, 5.0f, 6.0f);
    script::StatementBlock block = colour_and_offset_block();
    EXPECT_TRUE(script::run_statement_block(block, 0, 0, 0, nullptr, nullptr)) << "no game is no failure";
    EXPECT_EQ(context.light_color, core::Color(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_FLOAT_EQ(context.effect_offset.x, 4.0f);
    EXPECT_FLOAT_EQ(context.effect_offset.z, 6.0f);
}

}  // namespace
}  // namespace zyn::operations
