/*
 * Strips a file name to its stem and searches effects, voices, then music, so the earliest match
 * wins.
 */
#include "sound_recipes.h"

#include <filesystem>

const SoundRecipe* find_sound_recipe(const std::string& file_name)
{
    const std::string stem = std::filesystem::path(file_name).stem().string();
    for (const std::vector<SoundRecipe>* list : {&effect_recipes(), &voice_recipes(), &music_recipes()}) {
        for (const SoundRecipe& recipe : *list) {
            // Case counts: "Neigh.wav" does not match "neigh".
            if (stem == recipe.name)
                return &recipe;
        }
    }
    return nullptr;
}
