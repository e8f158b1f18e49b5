#pragma once
// What the sound maker makes of each file name the game folder's sound
// lists give: a recipe per name (without its extension), the effects in
// sound_effects.cpp, the voices in sound_voices.cpp and the music in
// music_pieces.cpp.

#include <string>
#include <vector>

#include "sound_synth.h"

// A loop's recipe closes the loop itself (sound_synth.h: close_loop, fold_loop).
struct SoundRecipe {
    const char* name;  // the file name without its extension: "click" makes click.wav or click.ogg
    Samples (*make)();
};

// Effects under a second: interface sounds, steps, blows, weapons and the
// loops of rain, battle and ambience.
const std::vector<SoundRecipe>& effect_recipes();
// Voices of men and horses, under a second.
const std::vector<SoundRecipe>& voice_recipes();
// A short piece for each music track: a melody and a bass line, 10 to 30 seconds.
const std::vector<SoundRecipe>& music_recipes();

// The recipe of a file name (its extension and folder ignored) among all
// three lists; null when none has it.
const SoundRecipe* find_sound_recipe(const std::string& file_name);
