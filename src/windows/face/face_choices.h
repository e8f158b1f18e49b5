#pragma once
// The choices of the face generator: the hair, beard and face texture the
// arrows step through (hair and beard stored + 1, 0 = none), the age and
// hair colour sliders and the deform values of the sliders, with what the
// window does to them: wrap, randomise, reset and the face key they make.

#include <array>
#include <cstdint>

#include "resources/characters/face_key.h"

namespace zyn::resources {
class Skin;
}

namespace zyn::windows {

// Deform sliders at most: the key holds 63 deform values.
constexpr int32_t kMaxFaceSliders = resources::kFaceMorphCount;
constexpr float kNeutralFaceValue = 0.5f;

// What the skin offers the arrows (each count 0 or more).
struct FaceSkinCounts {
    int32_t beards = 0;
    int32_t hairs = 0;
    int32_t face_textures = 0;
    int32_t hair_materials = 0;
    int32_t deform_keys = 0;
};

[[nodiscard]] FaceSkinCounts face_skin_counts(const resources::Skin* skin);

// Sliders shown: every deform key but the last, which the head builder sets
// to its maximum; at most 63.
[[nodiscard]] int32_t face_slider_count(const FaceSkinCounts& counts);

struct FaceChoices {
    int32_t beard = 0;  // beard + 1; 0: none
    int32_t hair = 0;   // hair style + 1; 0: none
    int32_t hair_material = 0;
    int32_t face_texture = 0;
    float age = kNeutralFaceValue;                            // 0..1
    float hair_colour = kNeutralFaceValue;                    // 0..1
    std::array<float, resources::kFaceMorphCount> deforms{};  // 0..1
};

enum class FaceArrow : int32_t { next_beard, next_hair, next_face, prev_beard, prev_hair, prev_face };

// One arrow click, then the wrap: the next of the last beard or hair is
// none, the previous of none is the last; faces go round.
void step_face_choice(FaceChoices& choices, FaceArrow arrow, const FaceSkinCounts& counts);
// beard into 0..B, hair into 0..H, face texture into 0..F-1 (0 without faces).
void wrap_face_choices(FaceChoices& choices, const FaceSkinCounts& counts);

// The troop's face key as choices on the skin (clamped to the module's skins).
[[nodiscard]] FaceChoices decode_face_choices(const resources::FaceKey& key, int32_t skin);
// The face key of the choices on the skin; the hair material wraps into the
// skin's materials (0 without any).
[[nodiscard]] resources::FaceKey encode_face_choices(const FaceChoices& choices, int32_t skin);

// New random deforms (each the mean of two draws, then the skin's
// constraints), hair colour, hair, beard and face texture; some hair style
// and some beard whenever the skin has any. The age stays.
void randomize_face_choices(FaceChoices& choices, int32_t skin);
// Every deform value neutral, then the skin's constraints.
void reset_face_deforms(FaceChoices& choices, int32_t skin);

}  // namespace zyn::windows
