#pragma once
// FaceParams: the current face (one global instance shared by the face
// generator, the script operations and the head builder) and the module's
// skins it is decoded against. Every decode, choice or random face
// overwrites it, so callers use it right after filling it.
//
// Files: face_params.cpp (decode, encode, choice, skins), random_face.cpp
// (deterministic and free random faces, random morphs), agent_head.cpp.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "resources/characters/face_key.h"

namespace zyn::core {
class EngineString;
class TextFileReader;
}  // namespace zyn::core

namespace zyn::resources {

class MetaMesh;
class Skin;

// The deterministic generator of random faces: x <- x * 31313759 + 485863250
// (32-bit wrap-around), r = (x mod 15817) / 15817.
class FaceRandom {
public:
    explicit FaceRandom(int32_t seed) : m_x(static_cast<uint32_t>(seed) * kMultiplier + kIncrement) {}
    // Steps, then answers r in [0, 1).
    float next();
    [[nodiscard]] uint32_t state() const { return m_x; }

private:
    static constexpr uint32_t kMultiplier = 31313759u;
    static constexpr uint32_t kIncrement = 485863250u;
    uint32_t m_x;
};

struct FaceParams {
    FaceParams();
    ~FaceParams();

    int32_t beard = -1;  // -1: none
    int32_t hair = -1;   // -1: none
    int32_t skin = 0;
    int32_t hair_texture = 0;
    int32_t face_texture = 0;
    std::vector<std::unique_ptr<Skin>> skins;
    int32_t skin_count = 0;
    std::array<float, kFaceMorphCount> morphs{};  // 0..1
    float age = 0.0f;                             // 0..1
    float hair_color = 0.0f;                      // 0..1

    // The current skin (skin clamped to the list); null without skins.
    [[nodiscard]] Skin* current_skin() const;
    // skin clamped to [0, skin_count - 1]; a negative index gives 0.
    void set_skin(int32_t index);

    void decode(const FaceKey& key);
    void encode(FaceKey& key) const;
    // Seed -1 decodes key_1; any other a random face between the keys.
    void choose(int32_t skin_index, int32_t seed, const FaceKey& key_1, const FaceKey& key_2);
    // The same seed and keys always give the same face.
    void make_random_face(const FaceKey& key_1, const FaceKey& key_2, int32_t seed);
    // Random morphs and hair colour from rand(), under the skin's constraints.
    void randomize_morphs();

    // Builds the current face's head, hair and beard (any may be null);
    // with covered_hair the hair takes the shape it has under a helmet.
    void build_head_meshes(std::unique_ptr<MetaMesh>* head, std::unique_ptr<MetaMesh>* hair,
                           std::unique_ptr<MetaMesh>* beard, bool covered_hair = false);
    // The colour (the skin tone) of the current face texture; white when the
    // skin has no face textures.
    [[nodiscard]] uint32_t face_texture_color() const;
    // The face after load: skin 0, no hair or beard, textures 0, age 0.3,
    // hair colour 0.5, every morph 0.5.
    void reset_face();
};

FaceParams& face_params();

// Reads the skin count and the skins of skins.txt (after its header) into
// face_params(), then resets the current face.
void load_skins(core::TextFileReader& reader);
// <module_path>skins.txt, header and skins.
void load_skins_file(const core::EngineString& module_path);

// An agent's head: the face of key_1 (seed -1, or equal keys) or a random
// face between the keys; out receives head, beard and hair (each may be
// null). With [FaceGenerator] bUseLowVariationCache, exactly two skins and
// the face generator not on top, random heads come from a cache of 32 built
// heads (16 seeds per skin), copied (agent_head.cpp). out_tag, when given,
// receives the colour of the chosen face texture (face_texture_color);
// covered_hair is handed to the head builder (build_head_meshes).
void build_agent_head(int32_t skin, int32_t seed, std::array<std::unique_ptr<MetaMesh>, 3>& out, const FaceKey& key_1,
                      const FaceKey& key_2, bool no_hair, bool no_beard, uint32_t* out_tag = nullptr,
                      bool covered_hair = false);
// Deletes the cached heads and draws the 16 seeds again (a mission is cleared).
void clear_head_cache();

// Whether the face generator is the window on top: the face generator
// window sets it while it is the top window and clears it when another
// window covers it or it closes; false while no such window runs.
bool& face_generator_on_top();

// Skin queries for the agent visual and the operations; null / "" beyond the count.
[[nodiscard]] Skin* find_skin(int32_t index);
// "_fem" when the skin's gender bits (flags bits 0-2) are not 0, else "".
[[nodiscard]] const char* skin_gender_suffix(int32_t index);
// The gender bits x 10: the vertex-animation time of the skin's body shape.
[[nodiscard]] int32_t skin_gender_frame(int32_t index);

}  // namespace zyn::resources
