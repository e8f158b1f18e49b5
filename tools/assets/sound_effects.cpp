// The effects: each recipe builds its sound from struck partials, FM notes,
// filtered noise and plucked strings, then scales it to a common peak.
// Lengths stay under a second; the loops are a second long.

#include <cmath>

#include "sound_recipes.h"

namespace {

constexpr double kEffectPeak = 0.8;     // of full scale
constexpr double kInterfacePeak = 0.6;  // clicks and chimes sit below the world's sounds
constexpr double kEndFade = 0.01;       // seconds: every effect ends without a click
constexpr double kLoopSeconds = 1.0;
constexpr double kLoopOverlap = 0.2;  // seconds laid over the loop's start

// Scales an effect to its peak after fading its end.
Samples finish(Samples samples, double peak = kEffectPeak)
{
    fade_out_tail(samples, kEndFade);
    normalise(samples, peak);
    return samples;
}

// Renders a loop a little longer than it plays and closes it.
Samples finish_loop(Samples samples, double peak = kEffectPeak)
{
    close_loop(samples, kLoopOverlap);
    normalise(samples, peak);
    return samples;
}

Envelope strike(double decay, double attack = 0.001) { return {.attack = attack, .decay = decay, .release = 0.005}; }

// A noise that holds its level for its whole length (the body of loops).
Envelope steady() { return {.attack = 0.0, .decay = 0.0, .release = 0.0}; }

NoiseBurst burst(FilterKind filter, double length, double from_hz, double to_hz, double damping, Envelope envelope,
                 uint32_t seed)
{
    return {.length = length,
            .filter = filter,
            .from_hz = from_hz,
            .to_hz = to_hz,
            .damping = damping,
            .envelope = envelope,
            .seed = seed};
}

// A low knock of a sine whose pitch drops, for thuds and steps.
void add_thump(Samples& out, double start, double from_hz, double to_hz, double decay, double amplitude)
{
    add_fm_note(out, start, decay * 4.0, from_hz, to_hz, amplitude, FmVoice{.envelope = strike(decay)});
}

// A hoof on hard ground: a bright knock and a low body.
void add_clop(Samples& out, double start, double pitch, uint32_t seed)
{
    add_noise(out, start, 0.9,
              burst(FilterKind::band_pass, 0.02, 1400.0 * pitch, 1100.0 * pitch, 0.25, strike(0.012), seed));
    add_thump(out, start, 380.0 * pitch, 240.0 * pitch, 0.02, 0.5);
}

// Two blades: a clang of inharmonic partials over a burst of bright noise.
Samples clash(double base_hz, std::initializer_list<Partial> partials, uint32_t seed)
{
    Samples out = silence(0.6);
    add_partials(out, 0.0, 0.6, base_hz, 1.0, partials);
    add_noise(out, 0.0, 0.8, burst(FilterKind::high_pass, 0.03, 2000.0, 2000.0, 1.0, strike(0.01), seed));
    return finish(out, 0.85);
}

Samples click()
{
    Samples out = silence(0.06);
    const FmVoice voice{.ratio = 1.5, .index = 2.0, .index_decay = 0.004, .envelope = strike(0.008)};
    add_fm_note(out, 0.0, 0.05, 1800.0, 1800.0, 1.0, voice);
    add_noise(out, 0.0, 0.5, burst(FilterKind::high_pass, 0.004, 3000.0, 3000.0, 1.0, strike(0.002, 0.0005), 11));
    return finish(out, kInterfacePeak);
}

Samples gong()
{
    Samples out = silence(0.95);
    add_partials(out, 0.0, 0.95, 110.0, 1.0,
                 {{1.0, 1.0, 0.6},
                  {2.01, 0.6, 0.5},
                  {2.76, 0.5, 0.4},
                  {3.52, 0.35, 0.3},
                  {4.97, 0.25, 0.25},
                  {6.3, 0.15, 0.15}});
    add_noise(out, 0.0, 0.4, burst(FilterKind::low_pass, 0.03, 800.0, 800.0, 0.7, strike(0.02), 12));
    fade_out_tail(out, 0.15);
    return finish(out);
}

// A rising chime of four bell notes.
Samples quest()
{
    Samples out = silence(0.8);
    const FmVoice bell{.ratio = 3.5, .index = 1.5, .index_decay = 0.2, .envelope = strike(0.25, 0.003)};
    const double notes[] = {523.25, 659.26, 783.99, 1046.5};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i)
        add_fm_note(out, 0.12 * i, 0.4, notes[i], notes[i], 0.6, bell);
    fade_out_tail(out, 0.1);
    return finish(out, kInterfacePeak);
}

// Coins falling on each other.
Samples money()
{
    Samples out = silence(0.5);
    NoiseSource draw(13);
    for (int i = 0; i < 6; ++i) {
        const double at = 0.01 + 0.06 * i + 0.02 * draw.unit();
        const double hz = 2500.0 + 1500.0 * draw.unit();
        add_partials(out, at, 0.12, hz, 0.5 + 0.5 * draw.unit(),
                     {{1.0, 1.0, 0.05}, {2.3, 0.5, 0.03}, {3.7, 0.3, 0.02}});
        add_noise(out, at, 0.3, burst(FilterKind::high_pass, 0.003, 4000.0, 4000.0, 1.0, strike(0.002), 100 + i));
    }
    return finish(out, kInterfacePeak);
}

Samples rain()
{
    const double length = kLoopSeconds + kLoopOverlap;
    Samples out = silence(length);
    add_noise(out, 0.0, 0.5, burst(FilterKind::band_pass, length, 4000.0, 4000.0, 1.5, steady(), 14));
    add_noise(out, 0.0, 0.3, burst(FilterKind::low_pass, length, 500.0, 500.0, 0.7, steady(), 15));
    NoiseSource draw(16);
    for (int i = 0; i < 40; ++i) {
        const double at = draw.unit() * length;
        const double hz = 2000.0 + 4000.0 * draw.unit();
        add_noise(out, at, 0.4 + 0.6 * draw.unit(),
                  burst(FilterKind::band_pass, 0.01, hz, hz * 0.8, 0.3, strike(0.006), 200 + i));
    }
    return finish_loop(out, 0.7);
}

// A blade through the air: a band of noise that sweeps up as it passes.
Samples swing()
{
    Samples out = silence(0.4);
    const Envelope envelope{.attack = 0.15, .decay = 0.08, .release = 0.05};
    add_noise(out, 0.0, 1.0, burst(FilterKind::band_pass, 0.3, 400.0, 1800.0, 0.4, envelope, 17));
    return finish(out);
}

Samples clash_a()
{
    return clash(
        1250.0,
        {{1.0, 1.0, 0.25}, {1.51, 0.8, 0.2}, {2.23, 0.7, 0.15}, {2.97, 0.5, 0.12}, {3.81, 0.4, 0.08}, {5.2, 0.3, 0.05}},
        18);
}

Samples clash_b()
{
    return clash(1480.0,
                 {{1.0, 1.0, 0.22},
                  {1.37, 0.7, 0.18},
                  {2.11, 0.7, 0.14},
                  {2.79, 0.45, 0.1},
                  {4.1, 0.35, 0.07},
                  {5.7, 0.25, 0.05}},
                 19);
}

Samples footstep_grass()
{
    Samples out = silence(0.22);
    add_noise(out, 0.0, 1.0, burst(FilterKind::band_pass, 0.12, 2500.0, 1500.0, 1.2, strike(0.05, 0.01), 20));
    add_noise(out, 0.0, 0.6, burst(FilterKind::low_pass, 0.05, 300.0, 300.0, 0.7, strike(0.03, 0.002), 21));
    return finish(out);
}

Samples footstep_wood()
{
    Samples out = silence(0.25);
    const FmVoice body{.index = 1.0, .index_decay = 0.02, .envelope = strike(0.05)};
    add_fm_note(out, 0.0, 0.2, 140.0, 110.0, 1.0, body);
    add_noise(out, 0.0, 0.7, burst(FilterKind::band_pass, 0.03, 900.0, 900.0, 0.3, strike(0.02), 22));
    add_noise(out, 0.0, 0.3, burst(FilterKind::high_pass, 0.005, 3000.0, 3000.0, 1.0, strike(0.003), 23));
    return finish(out);
}

Samples footstep_water()
{
    Samples out = silence(0.35);
    add_noise(out, 0.0, 1.0, burst(FilterKind::band_pass, 0.2, 800.0, 3000.0, 0.8, strike(0.08, 0.01), 24));
    const FmVoice bubble{.envelope = strike(0.02, 0.003)};
    const double bubbles[][2] = {{0.05, 500.0}, {0.11, 650.0}, {0.17, 560.0}};
    for (const auto& b : bubbles)
        add_fm_note(out, b[0], 0.05, b[1], b[1] * 1.8, 0.3, bubble);
    return finish(out);
}

Samples horse_step()
{
    Samples out = silence(0.25);
    add_clop(out, 0.0, 1.0, 25);
    add_clop(out, 0.07, 0.9, 26);
    return finish(out);
}

// Cloth and breath of a leap, and the feet leaving the ground.
Samples jump()
{
    Samples out = silence(0.3);
    const Envelope whoosh{.attack = 0.05, .decay = 0.05};
    add_noise(out, 0.0, 1.0, burst(FilterKind::band_pass, 0.15, 600.0, 1200.0, 0.8, whoosh, 27));
    add_thump(out, 0.0, 120.0, 80.0, 0.04, 0.6);
    return finish(out);
}

Samples bow_release()
{
    Samples out = silence(0.35);
    add_pluck(out, 0.0, 0.35, 98.0, 1.0, 0.6, 0.3, 28);
    add_noise(out, 0.0, 0.6, burst(FilterKind::high_pass, 0.01, 3000.0, 3000.0, 1.0, strike(0.005), 29));
    const Envelope whoosh{.attack = 0.02, .decay = 0.04};
    add_noise(out, 0.01, 0.5, burst(FilterKind::band_pass, 0.1, 1500.0, 3000.0, 0.6, whoosh, 30));
    return finish(out);
}

Samples crossbow_release()
{
    Samples out = silence(0.35);
    add_noise(out, 0.0, 1.0, burst(FilterKind::band_pass, 0.005, 3000.0, 3000.0, 0.2, strike(0.004), 31));
    add_pluck(out, 0.005, 0.3, 150.0, 0.9, 0.8, 0.5, 32);
    add_thump(out, 0.0, 90.0, 70.0, 0.04, 0.7);
    return finish(out);
}

// A missile flying past: a whistle that falls as it goes by.
Samples pass_by()
{
    Samples out = silence(0.6);
    const Envelope by{.attack = 0.25, .decay = 0.12, .release = 0.05};
    add_noise(out, 0.0, 1.0, burst(FilterKind::band_pass, 0.5, 2200.0, 1300.0, 0.08, by, 33));
    add_noise(out, 0.0, 0.4, burst(FilterKind::band_pass, 0.5, 1200.0, 700.0, 1.0, by, 34));
    return finish(out);
}

Samples hit_ground()
{
    Samples out = silence(0.3);
    add_thump(out, 0.0, 90.0, 55.0, 0.06, 1.0);
    add_noise(out, 0.0, 0.6, burst(FilterKind::low_pass, 0.08, 700.0, 700.0, 0.7, strike(0.04), 35));
    add_noise(out, 0.0, 0.3, burst(FilterKind::band_pass, 0.05, 3000.0, 3000.0, 1.0, strike(0.02), 36));
    return finish(out);
}

// Steel drawn along a scabbard's mouth, ringing as it leaves.
Samples draw_weapon()
{
    Samples out = silence(0.5);
    const Envelope scrape{.attack = 0.05, .decay = 0.2, .sustain = 0.3, .release = 0.05};
    add_noise(out, 0.0, 1.0, burst(FilterKind::band_pass, 0.35, 2500.0, 5000.0, 0.15, scrape, 37));
    add_partials(out, 0.35, 0.15, 2100.0, 0.6, {{1.0, 1.0, 0.08}, {2.7, 0.5, 0.05}});
    return finish(out);
}

Samples body_fall()
{
    Samples out = silence(0.6);
    add_thump(out, 0.0, 70.0, 45.0, 0.1, 1.0);
    add_noise(out, 0.0, 0.7, burst(FilterKind::low_pass, 0.12, 400.0, 400.0, 0.7, strike(0.06), 38));
    add_thump(out, 0.12, 60.0, 45.0, 0.06, 0.5);
    NoiseSource draw(39);
    for (int i = 0; i < 4; ++i)
        add_partials(out, 0.05 + 0.08 * i + 0.03 * draw.unit(), 0.08, 1800.0 + 900.0 * draw.unit(), 0.15,
                     {{1.0, 1.0, 0.03}, {2.4, 0.5, 0.02}});
    return finish(out);
}

Samples hit_body()
{
    Samples out = silence(0.3);
    add_thump(out, 0.0, 120.0, 70.0, 0.04, 1.0);
    add_noise(out, 0.0, 0.8, burst(FilterKind::band_pass, 0.04, 1000.0, 800.0, 1.0, strike(0.02), 40));
    add_noise(out, 0.0, 0.5, burst(FilterKind::low_pass, 0.06, 500.0, 500.0, 0.7, strike(0.03), 41));
    return finish(out);
}

// A battle heard from near, far or very far: the roar of many voices and
// feet, and blows that fewer of the highs reach the farther it is.
Samples battle(double nearness, uint32_t seed)
{
    const double length = kLoopSeconds + kLoopOverlap;
    Samples out = silence(length);
    add_noise(out, 0.0, 0.5, burst(FilterKind::low_pass, length, 250.0, 250.0, 0.7, steady(), seed));
    add_noise(out, 0.0, 0.4 * nearness, burst(FilterKind::band_pass, length, 600.0, 600.0, 1.2, steady(), seed + 1));
    add_noise(out, 0.0, 0.3 * nearness * nearness,
              burst(FilterKind::band_pass, length, 1400.0, 1400.0, 1.2, steady(), seed + 2));
    NoiseSource draw(seed + 3);
    for (int i = 0; i < 5; ++i) {
        const double at = draw.unit() * kLoopSeconds;
        add_partials(out, at, 0.25, 1100.0 + 500.0 * draw.unit(), 0.6 * nearness * nearness,
                     {{1.0, 1.0, 0.1}, {1.47, 0.7, 0.08}, {2.3, 0.5, 0.06}, {3.9, 0.3 * nearness, 0.04}});
        add_thump(out, draw.unit() * kLoopSeconds, 90.0, 60.0, 0.05, 0.5);
    }
    return finish_loop(out, 0.7);
}

Samples battle_near() { return battle(1.0, 42); }

Samples battle_far() { return battle(0.5, 46); }

Samples battle_distant() { return battle(0.15, 50); }

// Wind over open ground and leaves stirring in it.
Samples ambience()
{
    const double length = kLoopSeconds + kLoopOverlap;
    Samples out = silence(length);
    add_noise(out, 0.0, 0.6, burst(FilterKind::low_pass, length, 450.0, 450.0, 0.5, steady(), 54));
    add_noise(out, 0.0, 0.3, burst(FilterKind::band_pass, length, 900.0, 700.0, 0.6, steady(), 55));
    NoiseSource draw(56);
    for (int i = 0; i < 12; ++i) {
        const double at = draw.unit() * length;
        add_noise(out, at, 0.15 + 0.15 * draw.unit(),
                  burst(FilterKind::band_pass, 0.08, 3500.0, 2500.0, 1.0, strike(0.04, 0.02), 300 + i));
    }
    return finish_loop(out, 0.6);
}

// A horse walking: four hooves a second, each a little different.
Samples horse_walk()
{
    Samples out = silence(kLoopSeconds + 0.1);
    const double pitches[] = {1.0, 0.92, 1.05, 0.95};
    for (int i = 0; i < 4; ++i)
        add_clop(out, 0.25 * i, pitches[i], 57 + i);
    fold_loop(out, kLoopSeconds);
    normalise(out, kEffectPeak);
    return out;
}

}  // namespace

const std::vector<SoundRecipe>& effect_recipes()
{
    static const std::vector<SoundRecipe> recipes = {
        {"click", click},
        {"gong", gong},
        {"quest", quest},
        {"money", money},
        {"rain", rain},
        {"swing", swing},
        {"clash_a", clash_a},
        {"clash_b", clash_b},
        {"footstep_grass", footstep_grass},
        {"footstep_wood", footstep_wood},
        {"footstep_water", footstep_water},
        {"horse_step", horse_step},
        {"jump", jump},
        {"bow_release", bow_release},
        {"crossbow_release", crossbow_release},
        {"pass_by", pass_by},
        {"hit_ground", hit_ground},
        {"draw_weapon", draw_weapon},
        {"body_fall", body_fall},
        {"hit_body", hit_body},
        {"battle_near", battle_near},
        {"battle_far", battle_far},
        {"battle_distant", battle_distant},
        {"ambience", ambience},
        {"horse_walk", horse_walk},
    };
    return recipes;
}
