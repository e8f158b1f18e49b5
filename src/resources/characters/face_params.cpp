/*
 * Holds the one shared face and the list of skins, and turns keys into faces and faces into head
 * meshes. load_skins fills the list and resets the face; after that choose sets the skin and
 * either decodes a key or makes a random face, and build_head_meshes hands the result to the skin.
 * Decoding is checked against the current skin's lists, so the skin has to be set before a key is
 * decoded. Reloading destroys the old skins, so pointers from current_skin or find_skin must not
 * be kept across it.
 */
#include "resources/characters/face_params.h"

#include <algorithm>

#include "config/campaign_settings.h"
#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "core/text/engine_string.h"
#include "resources/characters/skin.h"
#include "resources/meshes/meta_mesh.h"
#include "script/loading/module_file_frame.h"

namespace zyn::resources {

namespace {

constexpr float kStartAge = 0.3f;
constexpr float kStartHairColor = 0.5f;
constexpr float kStartMorph = 0.5f;
constexpr uint32_t kNoFaceTextureColor = 0xFFFFFFFF;  // opaque white
constexpr int32_t kMaxSkins = 1024;                   // far above any module; guards the count read from text

int32_t skin_count_of(const std::vector<std::unique_ptr<Skin>>& skins) { return static_cast<int32_t>(skins.size()); }

}  // namespace

// Only the morphs get their start value here; age and hair colour stay at 0 until reset_face runs.
FaceParams::FaceParams() { morphs.fill(kStartMorph); }
// Defined here, where Skin is a complete type, because destroying the unique_ptr list needs its
// definition.
FaceParams::~FaceParams() = default;

FaceParams& face_params()
{
    // Created on the first call and shared by all callers afterwards.
    static FaceParams params;
    return params;
}

Skin* FaceParams::current_skin() const
{
    if (skins.empty())
        return nullptr;
    return skins[static_cast<size_t>(std::clamp(skin, 0, skin_count_of(skins) - 1))].get();
}

// The order of min and max matters with no skins: index 5 gives min(5, -1) = -1, which max lifts
// to 0. std::clamp would be undefined with an upper bound below the lower one.
void FaceParams::set_skin(int32_t index) { skin = std::max(0, std::min(index, skin_count - 1)); }

// Choices the current skin does not offer fall back to no hair, no beard or texture 0. Without
// skins every count is 0, so all of them fall back and the morphs stay as they were. The key's
// sixth value is not read.
void FaceParams::decode(const FaceKey& key)
{
    const Skin* s = current_skin();
    const int32_t hair_count = s ? static_cast<int32_t>(s->hair_meshes.size()) : 0;
    const int32_t beard_count = s ? static_cast<int32_t>(s->beards.size()) : 0;
    const int32_t face_texture_count = s ? static_cast<int32_t>(s->face_textures.size()) : 0;
    const int32_t hair_texture_count = s ? static_cast<int32_t>(s->hair_textures.size()) : 0;
    const int32_t key_count = s ? static_cast<int32_t>(s->face_keys.size()) : 0;

    hair = key.get_hair();
    if (hair >= hair_count)
        hair = -1;
    beard = key.get_beard();
    if (beard >= beard_count)
        beard = -1;
    face_texture = key.get_face_texture();
    if (face_texture >= face_texture_count)
        face_texture = 0;
    hair_texture = key.get_hair_texture();
    if (hair_texture >= hair_texture_count)
        hair_texture = 0;
    hair_color = key.get_hair_color();
    age = key.get_age();
    // Morphs beyond the skin's keys keep their values.
    for (int32_t i = 0; i < std::min(key_count, kFaceMorphCount); ++i)
        morphs[static_cast<size_t>(i)] = key.get_morph(i);
}

void FaceParams::encode(FaceKey& key) const
{
    // Starting from an empty key leaves the sixth value, and the morphs beyond the skin's face
    // keys, at 0 whatever the caller's key held before.
    key = FaceKey();
    key.set_hair(hair);
    key.set_beard(beard);
    key.set_face_texture(face_texture);
    key.set_hair_texture(hair_texture);
    key.set_hair_color(hair_color);
    key.set_age(age);
    const Skin* s = current_skin();
    const int32_t key_count = s ? std::min(static_cast<int32_t>(s->face_keys.size()), kFaceMorphCount) : 0;
    for (int32_t i = 0; i < key_count; ++i)
        key.set_morph(i, morphs[static_cast<size_t>(i)]);
}

void FaceParams::choose(int32_t skin_index, int32_t seed, const FaceKey& key_1, const FaceKey& key_2)
{
    // Must come first, since decode limits hair, beard and textures by the lists of the skin
    // chosen here.
    set_skin(skin_index);
    if (seed == -1)
        decode(key_1);
    else
        make_random_face(key_1, key_2, seed);
}

void FaceParams::reset_face()
{
    skin = 0;
    hair = -1;
    beard = -1;
    face_texture = 0;
    hair_texture = 0;
    age = kStartAge;
    hair_color = kStartHairColor;
    morphs.fill(kStartMorph);
}

uint32_t FaceParams::face_texture_color() const
{
    const Skin* s = current_skin();
    if (!s || s->face_textures.empty())
        return kNoFaceTextureColor;
    const auto last = static_cast<int32_t>(s->face_textures.size()) - 1;
    return s->face_textures[static_cast<size_t>(std::clamp(face_texture, 0, last))].color;
}

void FaceParams::build_head_meshes(std::unique_ptr<MetaMesh>* head, std::unique_ptr<MetaMesh>* hair_out,
                                   std::unique_ptr<MetaMesh>* beard_out, bool covered_hair)
{
    Skin* s = current_skin();
    if (!s)
        return;
    // The last face key is the one every head shows whole.
    const int32_t key_count = std::min(static_cast<int32_t>(s->face_keys.size()), kFaceMorphCount);
    // This changes the shared face and not just the mesh being built: a later encode stores 7 for
    // this morph. With 27 face keys it is morph 26.
    if (key_count > 0)
        morphs[static_cast<size_t>(key_count - 1)] = 1.0f;
    HeadChoice choice;
    // Points into the shared morphs without copying them, so the change above is seen by
    // build_head.
    choice.face_values = morphs.data();
    choice.hair = hair;
    choice.beard = beard;
    choice.face_texture = face_texture;
    choice.hair_texture = hair_texture;
    choice.age = age;
    choice.hair_color = hair_color;
    choice.covered_hair = covered_hair;
    if (config::settings::face_generator.bLimitHairColors && !s->face_textures.empty()) {
        const FaceTexture& texture = s->face_textures[static_cast<size_t>(
            std::clamp(face_texture, 0, static_cast<int32_t>(s->face_textures.size()) - 1))];
        const auto allowed = static_cast<int32_t>(texture.allowed_hair_textures.size());
        // The index wraps around the allowed list: hair texture 5 with three allowed entries takes
        // entry 5 % 3 = 2. A negative index is kept out by the test above, as its remainder could
        // be negative. Only the choice is altered, so encode still stores the original
        // hair_texture.
        if (allowed > 0 && hair_texture >= 0)
            choice.hair_texture = texture.allowed_hair_textures[static_cast<size_t>(hair_texture % allowed)];
    }
    s->build_head(head, hair_out, beard_out, choice);
}

void load_skins(core::TextFileReader& reader)
{
    FaceParams& params = face_params();
    int32_t count = 0;
    reader.read_int(count);
    if (count < 0 || count > kMaxSkins) {
        core::log_warning("skins.txt: skin count %d is out of range; no skins are read.", count);
        // A rejected count does not end the load: the old skins are still dropped and the face is
        // reset, leaving an empty list.
        count = 0;
    }
    params.skins.clear();
    for (int32_t i = 0; i < count; ++i) {
        auto skin = std::make_unique<Skin>();
        skin->read(reader);
        params.skins.push_back(std::move(skin));
    }
    // Kept equal to the list's size, because set_skin limits by skin_count while current_skin and
    // find_skin use the list itself.
    params.skin_count = count;
    params.reset_face();
}

void load_skins_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    script::open_module_file(reader, module_path, "skins.txt");
    // The header has to be consumed first, as load_skins expects the skin count to be next.
    script::read_file_header(reader);
    load_skins(reader);
}

Skin* find_skin(int32_t index)
{
    const FaceParams& params = face_params();
    // Unlike current_skin, an index out of range is not clamped to a neighbour but gives null,
    // which the two gender queries below turn into their defaults.
    if (index < 0 || index >= skin_count_of(params.skins))
        return nullptr;
    return params.skins[static_cast<size_t>(index)].get();
}

const char* skin_gender_suffix(int32_t index)
{
    const Skin* skin = find_skin(index);
    return skin && (skin->flags & kSkinGenderBits) != 0 ? "_fem" : "";
}

int32_t skin_gender_frame(int32_t index)
{
    const Skin* skin = find_skin(index);
    // Gender bits of 2 give frame 20; an unknown skin gives 0, the same as a skin with no gender
    // bits set.
    return skin ? static_cast<int32_t>(skin->flags & kSkinGenderBits) * 10 : 0;
}

}  // namespace zyn::resources
