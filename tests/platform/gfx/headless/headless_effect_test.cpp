/*
 * Checks effects on the headless device, where a small text description takes the place of a
 * compiled effect. load() writes such a text to a file and has the device create an effect from
 * it; the tests then set parameters, run passes and reset the device, and look at the stored
 * values and the backend's counters. One test calls the description parser directly to check its
 * error messages.
 */
#include "platform/gfx/headless/headless_effect.h"

#include <gtest/gtest.h>

#include "headless_device_fixture.h"
#include "platform/gfx/effect_description.h"
#include "support/temp_home.h"

namespace zyn::platform {

namespace {

using platform::GfxResult;

// The tests depend on these counts: two passes in diffuse_SHDW and four matrices in matWorldArray.
// Comments and the number after a name are optional; without a number, a technique or parameter
// stands alone.
constexpr const char* kDescription = "# two techniques and their parameters\n"
                                     "zyn2_effect 1\n"
                                     "technique diffuse\n"
                                     "technique diffuse_SHDW 2  # two passes\n"
                                     "parameter float4 vMaterialColor\n"
                                     "parameter float4x4 matWorldArray 4\n"
                                     "parameter int iLightIndices 4\n"
                                     "parameter texture diffuse_texture\n";

class HeadlessEffectTest : public HeadlessDeviceFixture {
protected:
    // Each call overwrites the same file. The result is checked here, so a test that wants a
    // failure passes the expected code and then reads last_errors for the reason.
    std::unique_ptr<platform::Effect> load(const std::string& text, GfxResult expected = GfxResult::ok)
    {
        const std::string path = home.write_file("effect.fxo", text);
        std::unique_ptr<platform::Effect> effect;
        std::string errors;
        EXPECT_EQ(device->create_effect_from_file(path, {{"PS_3", "1"}}, platform::kEffectNotCloneable, effect, errors),
                  expected)
            << errors;
        last_errors = errors;
        return effect;
    }

    test_support::TempHome home;
    std::string last_errors;
};

}  // namespace

TEST(EffectDescription, MalformedLinesAreNamed)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "empty effect description"},
        {"technique a\n", "line 1: not an effect description"},
        {"zyn2_effect 2\n", "line 1: not an effect description"},
        {"zyn2_effect 1\n\nparameter float5 x\n", "line 3: unknown parameter type"},
        {"zyn2_effect 1\ntechnique t 0\n", "line 2: bad pass count"},
        {"zyn2_effect 1\nparameter float x 99999\n", "line 2: bad array length"},
        {"zyn2_effect 1\nsampler s\n", "line 2: expected"},
    };
    for (const Case& c : cases) {
        platform::EffectDescription description;
        std::string error;
        EXPECT_FALSE(platform::parse_effect_description(c.text, description, error)) << c.text;
        // rfind with position 0 can match only at the start, so the message must begin with the
        // expected text but may say more after it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// Handles are looked up by name, and 0 means there is no such name. Values are set through handles
// and read back by name from the headless class.
TEST_F(HeadlessEffectTest, TechniquesAndParametersAnswerByNameAndKeepTheirValues)
{
    make_device();
    std::unique_ptr<platform::Effect> effect = load(kDescription);
    ASSERT_TRUE(effect);
    EXPECT_NE(effect->get_technique_by_name("diffuse_SHDW"), 0u);
    EXPECT_EQ(effect->get_technique_by_name("diffuse_HDR"), 0u);
    const platform::EffectHandle colour = effect->get_parameter_by_name("vMaterialColor");
    const platform::EffectHandle element = effect->get_parameter_by_name("matWorldArray[2]");
    const platform::EffectHandle lights = effect->get_parameter_by_name("iLightIndices");
    ASSERT_NE(colour, 0u);
    ASSERT_NE(element, 0u);
    // The array has four elements, 0 to 3, so index 4 is past its end.
    EXPECT_EQ(effect->get_parameter_by_name("matWorldArray[4]"), 0u);
    const float rgba[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    EXPECT_EQ(effect->set_floats(colour, rgba, 4), GfxResult::ok);
    float matrix[16] = {};
    matrix[0] = 7.0f;
    EXPECT_EQ(effect->set_floats(element, matrix, 16), GfxResult::ok);
    const int32_t indices[4] = {3, 9, 9, 9};
    EXPECT_EQ(effect->set_ints(lights, indices, 4), GfxResult::ok);
    EXPECT_EQ(effect->set_texture(effect->get_parameter_by_name("diffuse_texture"), 42), GfxResult::ok);
    // Sixteen floats do not fit a float4. The refused call must leave the earlier colour in place,
    // as the next check on it shows.
    EXPECT_EQ(effect->set_floats(colour, matrix, 16), GfxResult::invalid_call);  // too many values

    auto& headless = static_cast<platform::HeadlessEffect&>(*effect);
    EXPECT_EQ(headless.float_values("vMaterialColor"), std::vector<float>(rgba, rgba + 4));
    // Element 2 begins at 2 * 16 = 32 in the flat array, so setting one element must land there
    // and not at the front.
    EXPECT_FLOAT_EQ(headless.float_values("matWorldArray")[32], 7.0f);
    EXPECT_EQ(headless.int_values("iLightIndices"), std::vector<int32_t>(indices, indices + 4));
    EXPECT_EQ(headless.texture_value("diffuse_texture"), 42u);
    ASSERT_EQ(headless.macros().size(), 1u);
    // Only the oversized set_floats counts as a call error; looking up unknown names does not.
    EXPECT_EQ(call_errors(), 1u);
}

// Walks the required order: set_technique, begin, begin_pass, commit_changes, end_pass, end.
// Between the steps it tries calls that do not belong there, and each refused call must leave the
// state as it was, so that the sequence can go on.
TEST_F(HeadlessEffectTest, PassesRunOnlyInsideATechnique)
{
    make_device();
    std::unique_ptr<platform::Effect> effect = load(kDescription);
    ASSERT_TRUE(effect);
    uint32_t passes = 0;
    EXPECT_EQ(effect->begin(0, passes), GfxResult::invalid_call);  // no technique yet
    ASSERT_EQ(effect->set_technique(effect->get_technique_by_name("diffuse_SHDW")), GfxResult::ok);
    ASSERT_EQ(effect->begin(platform::kEffectDoNotSaveState, passes), GfxResult::ok);
    EXPECT_EQ(passes, 2u);
    EXPECT_EQ(effect->commit_changes(), GfxResult::invalid_call);  // outside a pass
    // The technique cannot be changed between begin and end, since begin has already reported the
    // pass count of the current one.
    EXPECT_EQ(effect->set_technique(effect->get_technique_by_name("diffuse")), GfxResult::invalid_call);
    // Passes are numbered from 0, so 1 is the second of two. It may be started without running
    // pass 0.
    ASSERT_EQ(effect->begin_pass(1), GfxResult::ok);
    EXPECT_EQ(effect->commit_changes(), GfxResult::ok);
    EXPECT_EQ(effect->end(), GfxResult::invalid_call);  // inside a pass
    ASSERT_EQ(effect->end_pass(), GfxResult::ok);
    ASSERT_EQ(effect->end(), GfxResult::ok);
    // One for each refused call: begin without a technique, commit_changes outside a pass,
    // set_technique after begin, and end inside a pass.
    EXPECT_EQ(call_errors(), 4u);
}

// On a plain device the order is on_lost_device for the effect, reset for the device, then
// on_reset_device. The first reset is refused because the effect has not been told, and the same
// call succeeds once it has.
TEST_F(HeadlessEffectTest, APlainDeviceResetsOnlyWhenItsEffectsWereToldOfTheLoss)
{
    make_device(false);
    std::unique_ptr<platform::Effect> effect = load(kDescription);
    ASSERT_TRUE(effect);
    platform::PresentParams params = windowed_params();
    EXPECT_EQ(device->reset(params, nullptr), GfxResult::invalid_call);
    ASSERT_EQ(effect->on_lost_device(), GfxResult::ok);
    EXPECT_EQ(device->reset(params, nullptr), GfxResult::ok);
    ASSERT_EQ(effect->on_reset_device(), GfxResult::ok);
    // Destroying the effect must take it off the backend's counts, or it would still be counted as
    // live after it is gone.
    effect.reset();
    EXPECT_EQ(backend.stats().effects_live, 0);
    EXPECT_EQ(backend.stats().effects_not_lost, 0);
}

// A file that exists but holds shader source gives invalid_data, with the parser's message passed
// on in errors. A missing file gives not_found, so callers can tell the two apart.
TEST_F(HeadlessEffectTest, FilesThatAreNotDescriptionsFailWithTheReason)
{
    make_device();
    EXPECT_FALSE(load("float4 main() : COLOR { return 1; }\n", GfxResult::invalid_data));
    EXPECT_NE(last_errors.find("not an effect description"), std::string::npos);
    std::unique_ptr<platform::Effect> effect;
    std::string errors;
    EXPECT_EQ(device->create_effect_from_file(home.path() + "/missing.fx", {}, 0, effect, errors),
              GfxResult::not_found);
}

}  // namespace zyn::platform
