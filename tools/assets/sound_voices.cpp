// The voices: a man's cries (hurt, dying, straining, a battle cry) and a
// horse's neigh, each a voiced buzz through the formants of a vowel.

#include "sound_recipes.h"

namespace {

constexpr double kVoicePeak = 0.8;      // of full scale
constexpr double kVoiceEndFade = 0.02;  // seconds

// Formants of the vowels the cries are made of (Hz).
constexpr double kVowelA[3] = {730.0, 1090.0, 2440.0};
constexpr double kVowelU[3] = {640.0, 1190.0, 2390.0};  // the "uh" of a grunt
constexpr double kVowelHorse[3] = {900.0, 1700.0, 2900.0};

VoiceShape shape(const double (&formants)[3], double breath, double attack, double decay, double sustain, uint32_t seed)
{
    return {.formants = {formants[0], formants[1], formants[2]},
            .breath = breath,
            .envelope = {.attack = attack, .decay = decay, .sustain = sustain, .release = 0.08},
            .seed = seed};
}

Samples finish_voice(Samples samples)
{
    fade_out_tail(samples, kVoiceEndFade);
    normalise(samples, kVoicePeak);
    return samples;
}

// Voice 1: hurt. A short "uh!" pushed out and falling.
Samples man_hurt()
{
    Samples out = silence(0.45);
    add_voice(out, 0.0, 0.3, 160.0, 110.0, 1.0, shape(kVowelU, 0.2, 0.02, 0.15, 0.0, 61));
    return finish_voice(out);
}

// Voice 0: the death cry, long and sinking.
Samples man_die()
{
    Samples out = silence(0.95);
    VoiceShape cry = shape(kVowelA, 0.15, 0.03, 0.5, 0.2, 62);
    cry.vibrato_depth = 0.03;
    cry.vibrato_rate = 6.0;
    add_voice(out, 0.0, 0.8, 175.0, 90.0, 1.0, cry);
    return finish_voice(out);
}

// Voices 2 and 3: the strain of a strong blow or a drawn bow.
Samples man_grunt()
{
    Samples out = silence(0.3);
    VoiceShape grunt = shape(kVowelU, 0.4, 0.01, 0.08, 0.0, 63);
    grunt.formants[0] = 500.0;
    grunt.formants[1] = 1000.0;
    add_voice(out, 0.0, 0.2, 125.0, 100.0, 1.0, grunt);
    return finish_voice(out);
}

// Voice 4: the battle cry, rising and held; voice 6, the cheer, is the same cry.
Samples man_yell()
{
    Samples out = silence(0.95);
    VoiceShape cry = shape(kVowelA, 0.12, 0.06, 0.4, 0.8, 64);
    cry.vibrato_depth = 0.02;
    cry.vibrato_rate = 5.5;
    add_voice(out, 0.0, 0.8, 190.0, 235.0, 1.0, cry);
    return finish_voice(out);
}

// A whinny: a quick rise, then a long fall that shakes.
Samples neigh()
{
    Samples out = silence(0.9);
    VoiceShape rise = shape(kVowelHorse, 0.25, 0.03, 0.0, 1.0, 65);
    rise.envelope.release = 0.06;
    add_voice(out, 0.0, 0.3, 500.0, 950.0, 0.8, rise);
    VoiceShape fall = shape(kVowelHorse, 0.3, 0.04, 0.3, 0.3, 66);
    fall.vibrato_depth = 0.06;
    fall.vibrato_rate = 11.0;
    add_voice(out, 0.28, 0.5, 950.0, 380.0, 1.0, fall);
    return finish_voice(out);
}

}  // namespace

const std::vector<SoundRecipe>& voice_recipes()
{
    static const std::vector<SoundRecipe> recipes = {
        {"man_hurt", man_hurt}, {"man_die", man_die}, {"man_grunt", man_grunt},
        {"man_yell", man_yell}, {"neigh", neigh},
    };
    return recipes;
}
