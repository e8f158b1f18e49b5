// Random faces: between two keys, either deterministic from a seed (an
// agent shows the same face every time its seed comes back) or free from the
// C runtime sequence (the face generator's button), and random morphs.

#include <algorithm>

#include "core/random/crt_random.h"
#include "core/random/random_draws.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"

namespace zyn::resources {

namespace {

// Serves as both modulus and divisor in FaceRandom::next, which keeps its result below 1.
constexpr uint32_t kFaceRandomModulus = 15817;
constexpr int32_t kConstraintPasses = 30;

// The step is rounded, not the result, and b may be below a. From 2 to 5 with r = 0.4 the step is
// 1.2, giving 3.
int32_t lerp_index(int32_t a, int32_t b, float r) { return a + round_half_down(r * static_cast<float>(b - a)); }

// The hair textures the chosen face texture allows; null when it lists none.
const std::vector<int32_t>* allowed_hair_textures(const FaceParams& params)
{
    const Skin* skin = params.current_skin();
    if (!skin || params.face_texture < 0 || params.face_texture >= static_cast<int32_t>(skin->face_textures.size()))
        return nullptr;
    // The returned pointer refers to the skin's own list. An empty list becomes null, so
    // pick_allowed can divide by the size and read the first entry.
    const std::vector<int32_t>& list =
        skin->face_textures[static_cast<size_t>(params.face_texture)].allowed_hair_textures;
    return list.empty() ? nullptr : &list;
}

// Both generators walk the same steps; only the source of r differs.
template <class Draw, class PickAllowed>
void blend_faces(FaceParams& params, const FaceKey& key_1, const FaceKey& key_2, Draw draw, PickAllowed pick_allowed)
{
    // params doubles as the scratch space: each decode overwrites it, so the first face is copied
    // out before the second is read.
    params.decode(key_1);
    const int32_t a_hair = params.hair, a_beard = params.beard, a_face_texture = params.face_texture;
    const int32_t a_hair_texture = params.hair_texture;
    const float a_age = params.age, a_hair_color = params.hair_color;
    const std::array<float, kFaceMorphCount> a_morphs = params.morphs;
    params.decode(key_2);
    const int32_t b_hair = params.hair, b_beard = params.beard, b_face_texture = params.face_texture;
    const int32_t b_hair_texture = params.hair_texture;
    const float b_age = params.age, b_hair_color = params.hair_color;
    const std::array<float, kFaceMorphCount> b_morphs = params.morphs;

    // The order of the draws is part of the result. Adding, dropping or swapping one changes the
    // face that a given seed produces.
    params.hair = lerp_index(a_hair, b_hair, draw());
    params.beard = lerp_index(a_beard, b_beard, draw());
    params.face_texture = lerp_index(a_face_texture, b_face_texture, draw());
    // Looked up after face_texture is set, because the list depends on the texture just chosen.
    if (const std::vector<int32_t>* allowed = allowed_hair_textures(params))
        params.hair_texture = pick_allowed(*allowed);
    else
        params.hair_texture = lerp_index(a_hair_texture, b_hair_texture, draw());
    params.age = a_age + draw() * (b_age - a_age);
    params.hair_color = a_hair_color + draw() * (b_hair_color - a_hair_color);
    // The mean of two draws favours the middle between the faces: 0.2 and 0.6 give 0.4. Separate
    // statements fix which draw comes first.
    for (size_t i = 0; i < a_morphs.size(); ++i) {
        const float r1 = draw();
        const float r2 = draw();
        params.morphs[i] = a_morphs[i] + (r1 + r2) * 0.5f * (b_morphs[i] - a_morphs[i]);
    }
}

}  // namespace

float FaceRandom::next()
{
    // The state advances before it is used, so the seed itself is never returned as a draw. The
    // remainder is at most 15816, so the result lies from 0 to just below 1.
    m_x = m_x * kMultiplier + kIncrement;
    return static_cast<float>(m_x % kFaceRandomModulus) / static_cast<float>(kFaceRandomModulus);
}

void FaceParams::make_random_face(const FaceKey& key_1, const FaceKey& key_2, int32_t seed)
{
    // The generator is local, so other users of random numbers cannot disturb the sequence.
    FaceRandom random(seed);
    blend_faces(
        *this, key_1, key_2, [&random] { return random.next(); },
        [&random](const std::vector<int32_t>& allowed) {
            // This steps the state and drops the float; the index comes from the state itself, so
            // state 10 with four entries picks entry 2.
            random.next();
            return allowed[random.state() % static_cast<uint32_t>(allowed.size())];
        });
}

void FaceKey::randomize_between(const FaceKey& other)
{
    // The shared face parameters are the workspace, so the face they held is lost. This key is
    // read by the first decode and overwritten by the final encode.
    FaceParams& params = face_params();
    blend_faces(
        params, *this, other, [] { return core::random_unit_float(); },
        [](const std::vector<int32_t>& allowed) {
            // A list of one takes no number from the runtime sequence.
            return allowed.size() >= 2 ? allowed[static_cast<size_t>(core::crt_rand()) % allowed.size()] : allowed[0];
        });
    params.encode(*this);
}

void FaceParams::randomize_morphs()
{
    for (float& morph : morphs) {
        const float r1 = core::random_unit_float();
        const float r2 = core::random_unit_float();
        morph = (r1 + r2) * 0.5f;
    }
    hair_color = core::random_unit_float();
    // Runs after all morphs are drawn, since a constraint weighs several of them together, and
    // corrects them in place.
    if (const Skin* s = current_skin())
        s->apply_face_key_constraints(morphs.data(), kFaceMorphCount);
}

}  // namespace zyn::resources
