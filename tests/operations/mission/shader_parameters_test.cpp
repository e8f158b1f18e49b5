// The shader-parameter operations on the main effect of a headless device,
// through the real executor: without the render thread they set the effect
// at once; with it they only post render calls 9 to 12, which set the same
// values once the render thread's queue runs them. A parameter the effect
// lacks is reported either way.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/application_settings.h"
#include "graphics/render_thread.h"
#include "graphics/renderer_hooks.h"
#include "operations/base_operation_executor.h"
#include "platform/gfx/headless/headless_effect.h"
#include "resources/effects/main_effect.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_host.h"
#include "script/script_fixture.h"
#include "support/seam_guard.h"
#include "support/test_statements.h"

namespace zyn::operations {
namespace {

// Runs one block of five shader statements against a small effect written to a file and loaded on
// a headless device, then checks the same end state along two paths. With the threaded setting off
// the values are in the effect when the block returns; with it on they wait as render calls, which
// the test copies and carries out itself. The string registers, the render-call queue, the
// executor and the setting are global, so each is put back after use.
constexpr const char* kShaderTestEffect = "zyn2_effect 1\n"
                                          "technique stone_technique\n"
                                          "parameter int iFogMode\n"
                                          "parameter float fTint_Strength\n"
                                          "parameter float4 vTintColour\n"
                                          "parameter float4x4 matScript\n";
// String registers holding the parameters' names.
constexpr int64_t kIntName = 1;
constexpr int64_t kFloatName = 2;
constexpr int64_t kVectorName = 3;
constexpr int64_t kMatrixName = 4;
constexpr int64_t kMissingName = 5;

class ShaderParametersTest : public test_support::ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        install_device();
        // The effect file must exist, and the device be installed, before the main effect is
        // loaded from them.
        write_file("tv_2b.fxo", kShaderTestEffect);
        resources::load_main_effect();
        ASSERT_TRUE(resources::main_effect());
        m_saved_executor = &script::operation_executor();
        script::set_operation_executor(&base_operation_executor());
        script::ScriptContext& context = script::script_context();
        context.string_registers[kIntName] = core::EngineString("iFogMode");
        context.string_registers[kFloatName] = core::EngineString("fTint Strength");  // a blank is an underscore
        context.string_registers[kVectorName] = core::EngineString("vTintColour");
        context.string_registers[kMatrixName] = core::EngineString("matScript");
        context.string_registers[kMissingName] = core::EngineString("vNoSuchThing");
        // The queue is shared by the whole program, and the tests compare its exact contents, so
        // it must start empty.
        graphics::clear_render_calls();
    }
    void TearDown() override
    {
        graphics::clear_render_calls();
        script::set_operation_executor(m_saved_executor);
        for (const int64_t r : {kIntName, kFloatName, kVectorName, kMatrixName, kMissingName})
            script::script_context().string_registers[r].clear();
        ResourceTest::TearDown();
    }
    // Floats, vectors and matrices are given in hundredths, so 250 sets 2.5 and -100 sets -1,
    // while the integer 3 is taken as it is. The statement with the missing name comes last.
    static void run_all()
    {
        script::StatementBlock block = test_support::make_block({
            {script::kOpSetShaderInt, {kIntName, 3}},
            {script::kOpSetShaderFloat, {kFloatName, 250}},
            {script::kOpSetShaderVector, {kVectorName, 100, 50, 25, -100}},
            {script::kOpSetShaderMatrix, {kMatrixName, 100, 0, 0, 0, 200, 0, 0, 0, 300, 1000, 2000, 3000}},
            {script::kOpSetShaderVector, {kMissingName, 1, 2, 3, 4}},
        });
        // A parameter the effect lacks is only logged; the block still counts as run.
        EXPECT_TRUE(script::run_block(block));
    }
    // The cast to a reference throws std::bad_cast if the main effect is not a headless one, so a
    // wrong device cannot pass unnoticed.
    platform::HeadlessEffect& effect() { return dynamic_cast<platform::HeadlessEffect&>(*resources::main_effect()); }
    // The matrix statement's twelve operands are four rows of three; the fourth column is filled
    // in as 0, 0, 0, 1. The missing parameter must be reported exactly once on either path.
    void expect_effect_set()
    {
        EXPECT_EQ(effect().int_values("iFogMode"), std::vector<int32_t>{3});
        EXPECT_EQ(effect().float_values("fTint_Strength"), std::vector<float>{2.5f});
        EXPECT_EQ(effect().float_values("vTintColour"), (std::vector<float>{1.0f, 0.5f, 0.25f, -1.0f}));
        // Rows (1 0 0 0) (0 2 0 0) (0 0 3 0) (10 20 30 1), set transposed: the translation ends the first three rows.
        EXPECT_EQ(effect().float_values("matScript"),
                  (std::vector<float>{1, 0, 0, 10, 0, 2, 0, 20, 0, 0, 3, 30, 0, 0, 0, 1}));
        EXPECT_EQ(logged_containing("Unable to find shader parameter named: vNoSuchThing"), 1);
    }

    // The executor in place before SetUp, not owned here; TearDown hands it back.
    script::OperationExecutor* m_saved_executor = nullptr;
    // The render thread's queue runs through the renderer, as the program wires it.
    test_support::SeamGuard<graphics::RendererHooks> m_renderer_guard{graphics::renderer_hooks_seam(),
                                                                      &resources::renderer()};
};

TEST_F(ShaderParametersTest, WithoutTheRenderThreadTheEffectIsSetAtOnce)
{
    run_all();
    EXPECT_TRUE(graphics::render_thread().calls.empty());
    expect_effect_set();
}

TEST_F(ShaderParametersTest, WhileTheRenderThreadRunsTheyPostRenderCallsThatThreadCarriesOut)
{
    config::settings::threads.bThreadedRenderer = true;
    run_all();
    // A copy, because the queue is cleared below before these calls are carried out.
    const std::vector<graphics::RenderCall> calls = graphics::render_thread().calls;
    std::vector<int32_t> kinds;
    std::vector<std::string> names;
    for (const graphics::RenderCall& call : calls) {
        kinds.push_back(call.kind);
        names.emplace_back(call.text.c_str());
    }
    // The fifth call is an ordinary vector call, kind 11: the missing name is posted like the
    // others and is looked up only when the call is carried out.
    EXPECT_EQ(kinds, (std::vector<int32_t>{9, 10, 11, 12, 11}));
    EXPECT_EQ(names,
              (std::vector<std::string>{"iFogMode", "fTint_Strength", "vTintColour", "matScript", "vNoSuchThing"}));
    // Nothing reached the effect from this thread, and nothing was reported yet.
    EXPECT_EQ(effect().int_values("iFogMode"), std::vector<int32_t>{0});
    // Parameters that were never set read as zeros, one for each component.
    EXPECT_EQ(effect().float_values("vTintColour"), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(logged_containing("Unable to find shader parameter named"), 0);

    // From here the test stands in for the render thread: the queue is emptied and the copied
    // calls are carried out in the order they were posted.
    config::settings::threads.bThreadedRenderer = false;
    graphics::clear_render_calls();
    for (const graphics::RenderCall& call : calls)
        graphics::execute_render_call(call);
    expect_effect_set();
}

}  // namespace
}  // namespace zyn::operations
