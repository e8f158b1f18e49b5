/*
 * Turns face selections into a face key and back, and steps, randomizes and resets them. Decoding,
 * encoding and randomizing pass through one shared face record, which is put on the requested skin
 * before use, so each call overwrites what the last one left there. Arrow steps work on the
 * choices alone and end in a wrap against the skin's counts.
 */
#include "windows/face/face_choices.h"

#include <algorithm>

#include "core/random/crt_random.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"

namespace zyn::windows {

namespace {

// In C++ the remainder keeps the sign of the value, so -1 with modulus 5 gives -1 and is lifted to
// 4. A modulus of 0 or less yields 0, which avoids a division by zero.
int32_t wrapped(int32_t value, int32_t modulus)
{
    if (modulus <= 0)
        return 0;
    const int32_t rest = value % modulus;
    return rest < 0 ? rest + modulus : rest;
}

// A random entry 1..count when there is a choice, else the first (1).
int32_t random_style(int32_t count) { return count > 1 ? 1 + core::crt_rand() % count : 1; }

// The shared face record on the skin, as the head builder reads it.
resources::FaceParams& face_record_on(int32_t skin)
{
    resources::FaceParams& params = resources::face_params();
    params.set_skin(skin);
    return params;
}

}  // namespace

FaceSkinCounts face_skin_counts(const resources::Skin* skin)
{
    FaceSkinCounts counts;
    // Without a skin the counts stay 0, so the wraps give entry 0.
    if (skin == nullptr)
        return counts;
    counts.beards = static_cast<int32_t>(skin->beards.size());
    counts.hairs = static_cast<int32_t>(skin->hair_meshes.size());
    counts.face_textures = static_cast<int32_t>(skin->face_textures.size());
    counts.hair_materials = static_cast<int32_t>(skin->hair_textures.size());
    counts.deform_keys = static_cast<int32_t>(skin->face_keys.size());
    return counts;
}

int32_t face_slider_count(const FaceSkinCounts& counts)
{
    // No keys would give -1, which the clamp raises to 0.
    return std::clamp(counts.deform_keys - 1, 0, kMaxFaceSliders);
}

void step_face_choice(FaceChoices& choices, FaceArrow arrow, const FaceSkinCounts& counts)
{
    switch (arrow) {
    case FaceArrow::next_beard:
        ++choices.beard;
        break;
    case FaceArrow::next_hair:
        ++choices.hair;
        break;
    case FaceArrow::next_face:
        ++choices.face_texture;
        break;
    case FaceArrow::prev_beard:
        // Adding the count is one step back modulo count + 1: with 4 beards, 0 becomes 4 and 3
        // becomes 7 % 5 = 2.
        choices.beard = wrapped(choices.beard + counts.beards, counts.beards + 1);
        break;
    case FaceArrow::prev_hair:
        choices.hair = wrapped(choices.hair + counts.hairs, counts.hairs + 1);
        break;
    case FaceArrow::prev_face:
        // Faces have no "none" entry, so the modulus is the count itself: with 3 faces, 0 goes
        // back to 2.
        choices.face_texture = wrapped(choices.face_texture + counts.face_textures - 1, counts.face_textures);
        break;
    }
    // The next cases rely on this wrap to bring an entry past the end back to 0.
    wrap_face_choices(choices, counts);
}

void wrap_face_choices(FaceChoices& choices, const FaceSkinCounts& counts)
{
    choices.beard = wrapped(choices.beard, counts.beards + 1);
    choices.hair = wrapped(choices.hair, counts.hairs + 1);
    choices.face_texture = wrapped(choices.face_texture, counts.face_textures);
}

FaceChoices decode_face_choices(const resources::FaceKey& key, int32_t skin)
{
    resources::FaceParams& params = face_record_on(skin);
    params.decode(key);
    FaceChoices choices;
    // The record counts from 0 with -1 for none, the choices from 1 with 0 for none;
    // encode_face_choices subtracts the 1 again.
    choices.beard = params.beard + 1;
    choices.hair = params.hair + 1;
    choices.face_texture = params.face_texture;
    choices.hair_material = params.hair_texture;
    choices.age = params.age;
    choices.hair_colour = params.hair_color;
    choices.deforms = params.morphs;
    return choices;
}

resources::FaceKey encode_face_choices(const FaceChoices& choices, int32_t skin)
{
    resources::FaceParams& params = face_record_on(skin);
    const FaceSkinCounts counts = face_skin_counts(params.current_skin());
    params.beard = choices.beard - 1;
    params.hair = choices.hair - 1;
    params.face_texture = choices.face_texture;
    params.hair_texture = wrapped(choices.hair_material, counts.hair_materials);
    params.age = choices.age;
    params.hair_color = choices.hair_colour;
    params.morphs = choices.deforms;
    resources::FaceKey key;
    params.encode(key);
    return key;
}

void randomize_face_choices(FaceChoices& choices, int32_t skin)
{
    resources::FaceParams& params = face_record_on(skin);
    const FaceSkinCounts counts = face_skin_counts(params.current_skin());
    // randomize_morphs works on the record, so the deforms are loaded before it and copied back
    // after.
    params.morphs = choices.deforms;
    params.randomize_morphs();
    choices.deforms = params.morphs;
    choices.hair = random_style(counts.hairs);
    choices.beard = random_style(counts.beards);
    // A single texture or none gives 0 without a random draw.
    choices.face_texture = counts.face_textures > 1 ? core::crt_rand() % counts.face_textures : 0;
    choices.hair_colour = params.hair_color;
}

void reset_face_deforms(FaceChoices& choices, int32_t skin)
{
    choices.deforms.fill(kNeutralFaceValue);
    // With no skin the values simply stay neutral.
    if (const resources::Skin* record = face_record_on(skin).current_skin())
        record->apply_face_key_constraints(choices.deforms.data(), resources::kFaceMorphCount);
}

}  // namespace zyn::windows
