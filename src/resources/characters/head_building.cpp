// A head for one face: the skin's half head is copied, morphed by the face
// values and mirrored whole; the chosen hair and beard follow it through
// their bindings; then face texture, hair colour and age are applied.

#include <algorithm>

#include "resources/characters/skin.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"

namespace zyn::resources {

namespace {

// a mod n in 0..n-1 (n > 0).
int32_t wrap_index(int32_t a, int32_t n) { return ((a % n) + n) % n; }

// The square keeps low ages faint: age 0.5 gives 63.75, cut to 63, while age 1 gives 255. The
// clamp comes before the cast, so an age above 1 cannot spill past the eight bits build_head
// shifts into the top byte.
uint32_t age_alpha(float age) { return static_cast<uint32_t>(std::clamp(age * age * 255.0f, 0.0f, 255.0f)); }

// The first mesh of each level gets the material, the colour and the age word.
void dress_lod_heads(MetaMesh& meta, const core::EngineString& material_name, uint32_t color, uint32_t second_color)
{
    // One lookup by name serves all levels, so they share the same material pointer.
    Material* material = find_skin_material(material_name);
    for (int32_t level = 0; level < meta.lod_count; ++level) {
        Mesh* mesh = meta.get_mesh(level, 0);
        if (!mesh)
            continue;
        mesh->set_material(material);
        mesh->set_color(color);
        mesh->color2 = second_color;
    }
}

}  // namespace

void Skin::build_head(std::unique_ptr<MetaMesh>* head_out, std::unique_ptr<MetaMesh>* hair_out,
                      std::unique_ptr<MetaMesh>* beard_out, const HeadChoice& choice)
{
    // Without a head mesh the outputs stay exactly as the caller passed them.
    if (!head)
        return;
    const auto beard_count = static_cast<int32_t>(beards.size());
    // A choice past the end wraps round: 7 with five beards gives 2. A negative choice stays
    // negative and means no beard, as does a skin without beards.
    int32_t beard_index = beard_count == 0 ? -1 : choice.beard < 0 ? choice.beard : choice.beard % beard_count;
    // Unlike the beard, a negative choice wraps too: -1 with four textures gives 3. The pointer
    // aims into the skin's own vector.
    const FaceTexture* face_texture = face_textures.empty()
                                          ? nullptr
                                          : &face_textures[static_cast<size_t>(wrap_index(
                                                choice.face_texture, static_cast<int32_t>(face_textures.size())))];
    const float* values = choice.face_values;
    const uint32_t alpha = age_alpha(choice.age);
    const uint32_t second_color = alpha << 24 | 0xFFFFFF;

    std::unique_ptr<MetaMesh> head_copy = head->create_copy();
    Mesh* m = head_copy->get_mesh(0, 0);
    if (m) {
        // The copy gets geometry and faces of its own before anything is changed, so that the
        // skin's stored head stays as it is for the next face.
        m->unshare_geometry();
        m->unshare_faces();
        // The mirror image roughly doubles the mesh, so the room is taken once here.
        m->faces.reserve(m->faces.size() * 2);
        m->vertices.reserve(m->vertices.size() * 2);
        m->positions.reserve(m->positions.size() * 2);
        // The key offsets are stored one per position of the half head, so morphing has to come
        // before mirroring. Tangents wait until the mesh is whole.
        morph_head(*m, values);
        m->compute_normals();
        mirror_half_mesh(*m, true);
        m->compute_tangents();
        m->set_vertex_alpha(alpha);
    }

    std::unique_ptr<MetaMesh> beard_copy;
    // A beard nobody asked for is not copied, and the later steps test beard_copy instead of
    // repeating these conditions.
    if (beard_index >= 0 && beard_out) {
        beard_copy = beards[static_cast<size_t>(beard_index)].mesh->create_copy();
        // Morphed while still the stored half: morph_bound_mesh skips a mesh whose position count
        // differs from the one recorded in its binding.
        morph_bound_mesh(*beard_copy, beard_bindings[static_cast<size_t>(beard_index)], values);
        if (Mesh* beard_mesh = beard_copy->get_mesh(0, 0))
            mirror_half_mesh(*beard_mesh, false);
    }

    uint32_t color = 0xFFFFFFFF;
    if (face_texture) {
        if (m)
            m->set_material(face_texture->material);
        // The further levels are neither morphed nor mirrored here; they get the face texture's
        // separate level-of-detail material.
        for (int32_t level = 1; level < head_copy->lod_count; ++level) {
            if (Mesh* lod = head_copy->get_mesh(level, 0))
                lod->set_material(face_texture->lod_material);
        }
        color = face_texture->hair_color(choice.hair_color);
    }

    const auto hair_count = static_cast<int32_t>(hair_meshes.size());
    // Hair does not wrap like the beard: an index outside the list means no hair, and then
    // hair_out is left untouched.
    if (hair_out && hair_count > 0 && !hair_textures.empty() && choice.hair >= 0 && choice.hair < hair_count &&
        choice.hair_texture >= 0) {
        std::unique_ptr<MetaMesh> hair = hair_meshes[static_cast<size_t>(choice.hair)]->create_copy();
        // Baked before morphing, so that the face's offsets are added to the covered shape.
        if (choice.covered_hair)
            hair->bake_vertex_anim_frame(1.0f);
        morph_bound_mesh(*hair, hair_bindings[static_cast<size_t>(choice.hair)], values);
        // A texture past the end takes the last one: 9 with six textures gives 5.
        const int32_t texture = std::clamp(choice.hair_texture, 0, static_cast<int32_t>(hair_textures.size()) - 1);
        dress_lod_heads(*hair, hair_textures[static_cast<size_t>(texture)], color, second_color);
        *hair_out = std::move(hair);
    }

    // Beards share the hair's texture index, capped to their own list. A beard_copy that is set
    // implies a valid beard_index, so the lookup stays in range.
    if (beard_copy && !beard_textures.empty() && choice.hair_texture >= 0 &&
        !beards[static_cast<size_t>(beard_index)].accessory) {
        const int32_t texture = std::min(choice.hair_texture, static_cast<int32_t>(beard_textures.size()) - 1);
        dress_lod_heads(*beard_copy, beard_textures[static_cast<size_t>(texture)], color, second_color);
    }

    // Assigned even when no beard was built, which clears whatever the caller's pointer held.
    if (beard_out)
        *beard_out = std::move(beard_copy);
    if (head_out)
        *head_out = std::move(head_copy);
}

}  // namespace zyn::resources
