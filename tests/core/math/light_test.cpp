/*
 * Tests how a light turns its base colour into a flickering one. A sample takes the mission clock
 * plus the light's phase as a position in a noise field, and the noise there becomes one
 * brightness factor for red, green and blue, while alpha passes through. The phase is drawn from
 * the shared random sequence at the first sample, so tests that need a known phase set it
 * beforehand, and the test of the draw itself seeds the generator.
 */
#include "core/math/light.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/clock_fixture.h"
#include "core/random/crt_random.h"
#include "core/random/noise.h"

namespace zyn::core {

namespace {

// The three colour channels differ and are non-zero, so a swapped channel shows and a test may
// divide by them; alpha 0.5 would reveal a factor applied to it by mistake.
Light flickering_light()
{
    Light light;
    light.color = Color(0.8f, 0.6f, 0.4f, 0.5f);
    light.flicker_magnitude = 0.3f;
    light.flicker_speed = 0.7f;
    return light;
}

}  // namespace

using LightTest = ClockTest;

TEST_F(LightTest, ConstructedValues)
{
    const Light light;
    EXPECT_EQ(light.kind, 0);
    EXPECT_EQ(light.color, Color(0, 0, 0, 0));
    EXPECT_EQ(light.second_color, Color(0, 0, 0, 0));
    EXPECT_EQ(light.position, (Vec4{0, 0, 0, 0}));
    EXPECT_EQ(light.direction, (Vec4{0, 1, 0, 0}));
    EXPECT_EQ(light.value_b, 1.0f);
    EXPECT_EQ(light.flicker_magnitude, 0.0f);
    // -1 marks a phase that has not been drawn yet; drawn phases lie in 0 to 1016.
    EXPECT_EQ(light.flicker_phase, -1);

    Light moved;
    moved.set_position({1, 2, 3, 4});
    EXPECT_EQ(moved.position, (Vec4{1, 2, 3, 4}));
}

TEST_F(LightTest, PhaseIsDrawnOnceFromTheRandomSequence)
{
    crt_srand(4711);
    const int32_t expected_phase = crt_rand() % 1017;
    // The prediction above used up the first number, so the same seed is set again for the light
    // to draw that number itself.
    crt_srand(4711);

    Light light = flickering_light();
    light.sample_flicker();
    EXPECT_EQ(light.flicker_phase, expected_phase);

    // An unchanged generator state proves that later samples take no number at all; an extra draw
    // would shift the results of everything else that shares the sequence.
    const uint32_t state = crt_rand_state();
    light.sample_flicker();
    EXPECT_EQ(light.flicker_phase, expected_phase);
    EXPECT_EQ(crt_rand_state(), state);
}

TEST_F(LightTest, SteadyLightsGiveTheirColourExactly)
{
    struct Case {
        const char* name;
        float magnitude;
        float speed;
    };
    const Case cases[] = {
        {"no magnitude", 0.0f, 0.7f},
        {"no speed", 0.3f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Light light = flickering_light();
        light.flicker_magnitude = c.magnitude;
        light.flicker_speed = c.speed;
        for (int i = 0; i < 20; ++i) {
            advance_clock(kMissionClock, 0.37f);
            // The comparison is exact: a factor that is merely close to 1 would fail.
            EXPECT_EQ(light.sample_flicker(), light.color);
        }
    }
}

TEST_F(LightTest, FlickerFollowsTheMissionClockOnly)
{
    Light light = flickering_light();
    // A phase set by hand keeps the sample from drawing a random one.
    light.flicker_phase = 0;
    clock_ticks[kMissionClock] = 1234567;
    const Color first = light.sample_flicker();
    EXPECT_EQ(first.a, light.color.a);
    // Same mission time, same colour, whatever the other clocks do.
    advance_clock(kApplicationClock, 3.0f);
    EXPECT_EQ(light.sample_flicker(), first);

    bool changed = false;
    // Noise may give the same value at two moments, so the clock moves up to 50 times and one
    // differing colour is enough.
    for (int i = 0; i < 50 && !changed; ++i) {
        advance_clock(kMissionClock, 0.1f);
        const Color now = light.sample_flicker();
        EXPECT_EQ(now.a, light.color.a);
        // One brightness factor scales all three channels.
        EXPECT_NEAR(now.r / light.color.r, now.b / light.color.b, 1e-5f);
        changed = !(now == first);
    }
    EXPECT_TRUE(changed);
}

TEST_F(LightTest, PhaseShiftsTheLightAlongTheNoise)
{
    Light early = flickering_light();
    early.flicker_phase = 0;
    Light late = flickering_light();
    late.flicker_phase = 10;

    clock_ticks[kMissionClock] = 0;
    const Color late_at_zero = late.sample_flicker();
    // Phase 10 at time 0 and phase 0 at time 10 both read the noise at position 10, hence the
    // exact match.
    clock_ticks[kMissionClock] = 10 * kClockTicksPerUnit;
    EXPECT_EQ(early.sample_flicker(), late_at_zero);
}

// The brightness factor is 1 + 15 × magnitude × the noise of four octaves
// (amplitudes 1, 0.6, 0.366 and 0.22326, each scaling the speed too),
// averaged by their amplitudes; written out here so that no factor can drift.
TEST_F(LightTest, TheFlickerIsTheAmplitudeWeightedNoiseOfFourOctaves)
{
    Light light = flickering_light();
    light.flicker_phase = 7;
    const float amplitudes[] = {1.0f, 0.6f, 0.366f, 0.22326f};
    int strong_samples = 0;
    for (int step = 0; step < 40; ++step) {
        // Steps are 3.7 time units apart; multiplying before the division by 10 keeps the tick
        // count a whole number without losing the fraction.
        clock_ticks[kMissionClock] = static_cast<uint64_t>(step) * 37 * kClockTicksPerUnit / 10;
        const float t = get_clock_seconds_wrapped(kMissionClock) + 7.0f;
        float total = 0.0f;
        float sum = 0.0f;
        for (float a : amplitudes) {
            // The amplitude appears twice, once as the scale of the noise position and once as the
            // weight of the result.
            total += gradient_noise(Vec3(t, 0.0f, 0.0f), a * light.flicker_speed).x * a;
            sum += a;
        }
        const float e = total / sum * light.flicker_magnitude * 15.0f + 1.0f;
        // With magnitude 0.3 the factor is 1 + 4.5 times the averaged noise, so a sample counts as
        // strong once that average exceeds about 0.022 in size.
        if (std::fabs(e - 1.0f) > 0.1f)
            ++strong_samples;
        const Color sampled = light.sample_flicker();
        EXPECT_NEAR(sampled.r, light.color.r * e, 1e-4f) << "t " << t;
        EXPECT_NEAR(sampled.g, light.color.g * e, 1e-4f) << "t " << t;
        EXPECT_NEAR(sampled.b, light.color.b * e, 1e-4f) << "t " << t;
        EXPECT_EQ(sampled.a, light.color.a);
    }
    EXPECT_GT(strong_samples, 10) << "the samples must flicker enough to show a wrong factor";
}

}  // namespace zyn::core
