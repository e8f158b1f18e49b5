// The skins.txt record of one skin (layout in skin.h). Counts and indices
// read from the module are checked: a refused value is named with the skin
// in a warning and dropped; missing meshes and skeletons are fatal as the
// head cannot be built without them.

#include <algorithm>

#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "resources/animation/skeleton.h"
#include "resources/characters/skin.h"
#include "resources/materials/material.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "sound/sound_system.h"

namespace zyn::resources {

namespace {

constexpr int32_t kMaxSkinListCount = 4096;  // far above any module; guards counts read from text
// A ramp holds at least two colours, even when the text lists one or none.
constexpr int32_t kMinRampColors = 2;

// A count read from text: a negative or absurd one is refused as none.
int32_t read_count(core::TextFileReader& reader, const Skin& skin, const char* what)
{
    // Starts at 0 so that the test below has a defined value.
    int32_t count = 0;
    reader.read_int(count);
    if (count < 0 || count > kMaxSkinListCount) {
        core::log_warning("skins.txt, skin '%s': %s count %d is out of range; read as 0.", skin.name.c_str(), what,
                          count);
        return 0;
    }
    return count;
}

// The meta meshes a skin names are shared through the resource manager's list.
MetaMesh* resolve_meta_mesh(const core::EngineString& name) { return get_meta_mesh(name); }

// alpha a/255 x 256, red, green, blue (c/255)^2 x 256, each clamped to 255.
uint32_t convert_face_color(uint32_t argb)
{
    // Traced for c = 128: 128/255 is about 0.502, so alpha gives 0.502 x 256 = 128, while a colour
    // byte is squared to about 0.252 and gives 64. For c = 255 the product is 256, which the cap
    // brings to 255; without it the value would need a ninth bit and spill into the neighbouring
    // byte.
    const auto scaled = [](uint32_t c, bool square) {
        float f = static_cast<float>(c) / 255.0f;
        if (square)
            f *= f;
        return static_cast<uint32_t>(std::min(f * 256.0f, 255.0f));
    };
    return scaled(argb >> 24, false) << 24 | scaled((argb >> 16) & 0xFF, true) << 16 |
           scaled((argb >> 8) & 0xFF, true) << 8 | scaled(argb & 0xFF, true);
}

// Unlike the face colour this stays linear: each byte is only divided by 255, and alpha moves from
// the top byte to the last place. 0xFF800000 becomes {0.502, 0, 0, 1}.
HairRampColor ramp_color(uint32_t argb)
{
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

// Matches names against skin.hair_textures, so that list must be filled before the first call.
void read_face_texture(core::TextFileReader& reader, Skin& skin, FaceTexture& texture)
{
    reader.read_string(texture.material_name);
    texture.material = find_skin_material(texture.material_name);
    // The LOD material is found purely by name: the face material's name with ".LOD" appended.
    texture.lod_material = find_skin_material(texture.material_name.concat_cstr(".LOD"));
    uint32_t color = 0;
    reader.read_uint(color);
    texture.color = convert_face_color(color);
    // Both counts stand before both lists in the text, so they are read together here, ahead of
    // either loop.
    const int32_t name_count = read_count(reader, skin, "allowed hair texture");
    const int32_t color_count = read_count(reader, skin, "hair colour");
    // Limits what is stored, not what is read. A single colour still gives ramp_size 2, with the
    // second entry left at its initial value; a count above kMaxHairRampColors is cut to that
    // maximum.
    texture.ramp_size = std::clamp(color_count, kMinRampColors, kMaxHairRampColors);
    for (int32_t i = 0; i < name_count; ++i) {
        core::EngineString name;
        reader.read_string(name);
        // The allowed textures are kept as indices into skin.hair_textures. The search does not
        // stop at the first match, so a texture listed twice there adds both indices; a name with
        // no match adds nothing.
        for (size_t k = 0; k < skin.hair_textures.size(); ++k) {
            if (skin.hair_textures[k].equals(name))
                texture.allowed_hair_textures.push_back(static_cast<int32_t>(k));
        }
    }
    // Runs over the full color_count, not ramp_size, so that surplus colours are consumed and the
    // reader stands at the next record afterwards.
    for (int32_t i = 0; i < color_count; ++i) {
        uint32_t argb = 0;
        reader.read_uint(argb);
        if (i < texture.ramp_size)
            texture.ramp[static_cast<size_t>(i)] = ramp_color(argb);
    }
}

// Linear search returning the first sound with the name, or -1, the same value an unset voice has.
int32_t find_sound_by_name(const core::EngineString& name)
{
    const std::vector<sound::SoundKind>& sounds = sound::sound_system().sounds;
    for (size_t i = 0; i < sounds.size(); ++i) {
        if (sounds[i].name.equals(name))
            return static_cast<int32_t>(i);
    }
    return -1;
}

void read_voices(core::TextFileReader& reader, Skin& skin)
{
    const int32_t count = read_count(reader, skin, "voice");
    for (int32_t i = 0; i < count; ++i) {
        int32_t type = 0;
        core::EngineString sound;
        // Type and sound are both read before the type is checked, so a refused voice leaves the
        // reader at the start of the next one.
        reader.read_int(type);
        reader.read_string(sound);
        // The type becomes an array index below, hence the check on both ends.
        if (type < 0 || type >= kSkinVoiceCount) {
            core::log_warning("skins.txt, skin '%s': voice type %d is outside 0..%d; the voice is refused.",
                              skin.name.c_str(), type, kSkinVoiceCount - 1);
            continue;
        }
        // The last entry for a type wins. A sound name that is not found stores -1 without a
        // warning, also over an earlier valid entry.
        skin.voices[static_cast<size_t>(type)] = find_sound_by_name(sound);
    }
}

void read_constraints(core::TextFileReader& reader, Skin& skin)
{
    const int32_t count = read_count(reader, skin, "constraint");
    // Terms are checked against this count, so the face keys must already have been read.
    const auto key_count = static_cast<int32_t>(skin.face_keys.size());
    for (int32_t i = 0; i < count; ++i) {
        FaceKeyConstraint constraint;
        reader.read_float(constraint.threshold);
        reader.read_int(constraint.mode);
        const int32_t terms = read_count(reader, skin, "constraint term");
        bool refused = false;
        for (int32_t t = 0; t < terms; ++t) {
            FaceKeyTerm term;
            reader.read_float(term.coefficient);
            reader.read_int(term.face_key);
            // -1 is accepted as a term that names no face key. With 10 keys, -1 to 9 pass and 10
            // is refused.
            if (term.face_key < -1 || term.face_key >= key_count) {
                core::log_warning(
                    "skins.txt, skin '%s': constraint %d names face key %d of %d; the constraint is refused.",
                    skin.name.c_str(), i, term.face_key, key_count);
                // Only marks the constraint: the remaining terms still have to be read to keep the
                // reader in step, and each bad one gets its own warning.
                refused = true;
            }
            constraint.terms.push_back(term);
        }
        // One bad term drops the whole constraint, as the sum of the others would express a
        // different condition.
        if (!refused)
            skin.constraints.push_back(std::move(constraint));
    }
}

}  // namespace

// 0 is a valid sound index, so "no voice" has to be -1 and the array cannot simply be zeroed.
Skin::Skin() { voices.fill(-1); }
Skin::~Skin() = default;

// Only the last character changes: "calf_l" gives "calf_r", and an ending other than 'l' gives
// 'R', so "calf_L" becomes "calf_R". An empty name comes back empty.
core::EngineString right_side_mesh_name(const core::EngineString& left)
{
    core::EngineString right = left;
    const int32_t last = right.get_length() - 1;
    if (last >= 0)
        right.data()[last] = right[last] == 'l' ? 'r' : 'R';
    return right;
}

Material* find_skin_material(const core::EngineString& name) { return resource_manager().get_material(name); }

// Reads the fields strictly in file order; moving one read shifts every value after it. Meant for
// a newly made Skin, because hairs, beards and constraints are appended to their lists rather than
// replacing them.
void Skin::read(core::TextFileReader& reader)
{
    reader.read_string(name);
    reader.read_uint(flags);

    core::EngineString mesh_name;
    reader.read_string(mesh_name);
    body = resolve_meta_mesh(mesh_name);
    // The text names only the left calf and the left hand; the right mesh's name is derived from
    // the left one.
    reader.read_string(mesh_name);
    left_calf = resolve_meta_mesh(mesh_name);
    right_calf = resolve_meta_mesh(right_side_mesh_name(mesh_name));
    reader.read_string(mesh_name);
    left_hand = resolve_meta_mesh(mesh_name);
    right_hand = resolve_meta_mesh(right_side_mesh_name(mesh_name));
    reader.read_string(mesh_name);
    head = resolve_meta_mesh(mesh_name);
    // A mesh without any LOD is refused like a missing one. This comes before the hairs and
    // beards, which are bound to the head.
    if (!head || head->lod_count == 0)
        core::fatal_error("Unable to find face mesh: %s", mesh_name.c_str());

    uint32_t key_count = 0;
    reader.read_uint(key_count);
    // The count is unsigned, so the upper bound alone is enough before it sizes the list.
    if (key_count > static_cast<uint32_t>(kMaxSkinListCount)) {
        core::log_warning("skins.txt, skin '%s': face key count %u is out of range; read as 0.", name.c_str(),
                          key_count);
        key_count = 0;
    }
    face_keys.resize(key_count);
    for (FaceKeyDef& key : face_keys) {
        reader.read_string(key.id);
        reader.read_int(key.morph_frame);
        reader.read_uint(key.word);
        reader.read_float(key.minimum);
        reader.read_float(key.maximum);
        reader.read_string(key.text);
        key.text.underscores_to_spaces();
        // Comes last, once the key's fields have all been read and its text has its spaces.
        prepare_face_key(key);
    }

    const int32_t hair_count = read_count(reader, *this, "hair");
    for (int32_t i = 0; i < hair_count; ++i) {
        reader.read_string(mesh_name);
        MetaMesh* hair = resolve_meta_mesh(mesh_name);
        if (!hair || hair->lod_count == 0)
            core::fatal_error("Unable to find hair mesh: %s", mesh_name.c_str());
        hair_meshes.push_back(hair);
        // hair_bindings grows in step with hair_meshes, so one index serves both. The empty
        // binding is added first and then filled in place.
        hair_bindings.emplace_back();
        bind_mesh_to_head(hair_bindings.back(), *hair, 0);
    }

    const int32_t beard_count = read_count(reader, *this, "beard");
    for (int32_t i = 0; i < beard_count; ++i) {
        reader.read_string(mesh_name);
        MetaMesh* beard = resolve_meta_mesh(mesh_name);
        if (!beard || beard->lod_count == 0)
            core::fatal_error("Unable to find beard mesh: %s", mesh_name.c_str());
        // The name's prefix alone decides the flag: a mesh called "accessory_..." is marked, any
        // other is not.
        beards.push_back({beard, mesh_name.starts_with(core::EngineString("accessory_"))});
        beard_bindings.emplace_back();
        bind_mesh_to_head(beard_bindings.back(), *beard, 0);
    }

    // Both lists have the same layout, a count and then the names, hair first. They must be
    // complete before the face textures, which look up their allowed hair textures here.
    for (std::vector<core::EngineString>* list : {&hair_textures, &beard_textures}) {
        const int32_t count = read_count(reader, *this, list == &hair_textures ? "hair texture" : "beard texture");
        list->resize(static_cast<size_t>(count));
        for (core::EngineString& texture : *list)
            reader.read_string(texture);
    }

    uint32_t face_texture_count = 0;
    reader.read_uint(face_texture_count);
    if (face_texture_count > static_cast<uint32_t>(kMaxSkinListCount)) {
        core::log_warning("skins.txt, skin '%s': face texture count %u is out of range; read as 0.", name.c_str(),
                          face_texture_count);
        face_texture_count = 0;
    }
    // Sized once before the loop, so the references handed to read_face_texture stay valid while
    // it fills them.
    face_textures.resize(face_texture_count);
    for (FaceTexture& texture : face_textures)
        read_face_texture(reader, *this, texture);

    read_voices(reader, *this);

    core::EngineString skeleton_name;
    reader.read_string(skeleton_name);
    skeleton = resource_manager().find_skeleton(skeleton_name);
    if (!skeleton)
        core::fatal_error("Failed to get skeleton model %s", skeleton_name.c_str());
    reader.read_float(scale);
    reader.read_int(extra_values[0]);
    reader.read_int(extra_values[1]);

    // Placed after the face keys, whose number decides which terms are accepted.
    read_constraints(reader, *this);

    // A head needs a face texture; one without any takes the default material.
    if (face_textures.empty()) {
        core::log_warning("skins.txt, skin '%s' has no face textures; it takes the default material.", name.c_str());
        FaceTexture fallback;
        fallback.material_name = "default";
        fallback.material = resource_manager().get_default_material();
        // The default material serves as its own LOD, so no ".LOD" name is looked up for it.
        fallback.lod_material = fallback.material;
        face_textures.push_back(fallback);
    }
}

}  // namespace zyn::resources
