// Resource files: where they lie, their container and the filing of each
// record they hold.
//
// Container (little-endian; a string is an int32 byte count and the bytes):
//   string   "rfver " (six bytes, with the blank)   optional header
//   int32    version                                  only after the header; 0 without it
//   then, until the token "end":
//   string   section token (table below)
//   int32    record count (0 or negative: none)
//   records  count × the section's record (layouts in each record's header)
// Nothing after "end" is read.

#include <array>
#include <string_view>

#include "config/application_settings.h"
#include "core/files/current_module.h"
#include "core/user/user_paths.h"
#include "core/log/log.h"
#include "platform/fs/file_system.h"
#include "resources/bodies/body.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/materials/physics_material.h"
#include "resources/files/resource_file_reader.h"
#include "resources/resource_manager.h"
#include "resources/effects/shader.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/materials/texture.h"

namespace zyn::resources {

namespace {

// The reading loop hands data() of these two views to equals_cstr, so each must stay a view of a
// whole string literal, whose closing zero byte ends the comparison.
constexpr std::string_view kHeaderToken = "rfver ";
constexpr std::string_view kEndToken = "end";
constexpr int32_t kMinMeshNameLength = 2;

// Ties the token that opens a section to the type of its records and to the size that bounds its
// count.
struct Section {
    std::string_view token;
    ResourceType type;
    size_t min_record_bytes;  // the smallest record of the section
};

// The sizes reject absurd counts before any record is read: a mesh section that claims 100 records
// needs at least 3200 bytes left in the file. A size set above the true smallest record would
// refuse valid files, so check it when a record layout changes. The order of the rows does not
// matter, as find_section tries them in turn.
constexpr std::array<Section, 8> kSections{{
    {"mesh", ResourceType::mesh, 32},
    {"texture", ResourceType::texture, 8},
    {"shader", ResourceType::shader, 24},
    {"material", ResourceType::material, 48},
    {"body", ResourceType::body, 8},
    {"skeleton", ResourceType::skeleton, 8},
    {"skeleton_anim", ResourceType::skeleton_anim, 12},
    {"physics_material", ResourceType::physics_material, 12},
}};
static_assert(kSections.size() == kResourceTypeCount - 1, "every resource type but the technique record has a section");

const Section* find_section(const core::EngineString& token)
{
    // The view takes the token's full length, so the match is exact, with upper and lower case
    // distinct.
    const std::string_view text(token.c_str(), static_cast<size_t>(token.get_length()));
    for (const Section& section : kSections) {
        if (section.token == text)
            return &section;
    }
    return nullptr;
}

// One record of the section, read; null when the reading stopped inside it.
std::unique_ptr<Resource> read_record(ResourceType type, ResourceFileReader& reader, int32_t version)
{
    std::unique_ptr<Resource> record;
    switch (type) {
    case ResourceType::mesh: {
        auto mesh = std::make_unique<Mesh>();
        // False with the reader still ok means that the mesh itself was refused, not the file. The
        // null returned here makes read_resource_file go on with the next record from wherever the
        // reader stands, so Mesh::read must have consumed the whole record before refusing it. If
        // the reader has failed, the last line of this function returns null instead.
        if (!mesh->read(reader, version) && reader.ok()) {
            core::log_warning_once("Mesh %s in file %s is left out: %s", mesh->name.c_str(), reader.path().c_str(),
                                   mesh->refusal.c_str());
            return nullptr;
        }
        record = std::move(mesh);
        break;
    }
    case ResourceType::texture: {
        auto texture = std::make_unique<Texture>();
        texture->transfer(reader);
        record = std::move(texture);
        break;
    }
    case ResourceType::shader: {
        auto shader = std::make_unique<Shader>();
        shader->read(reader);
        record = std::move(shader);
        break;
    }
    case ResourceType::material: {
        auto material = std::make_unique<Material>();
        material->read(reader);
        record = std::move(material);
        break;
    }
    case ResourceType::body: {
        auto body = std::make_unique<BodyResource>();
        body->read(reader);
        record = std::move(body);
        break;
    }
    case ResourceType::skeleton: {
        auto skeleton = std::make_unique<Skeleton>();
        skeleton->read(reader);
        record = std::move(skeleton);
        break;
    }
    case ResourceType::skeleton_anim: {
        auto anim = std::make_unique<SkeletonAnim>();
        anim->read(reader);
        record = std::move(anim);
        break;
    }
    case ResourceType::physics_material: {
        auto material = std::make_unique<PhysicsMaterial>();
        material->transfer(reader);
        record = std::move(material);
        break;
    }
    // No row of kSections has this type, so the case only completes the switch; it would give a
    // null record.
    case ResourceType::technique:
        break;
    }
    // After a failure the remaining fields were read as zero, so the half-filled record is
    // destroyed here rather than filed.
    return reader.ok() ? std::move(record) : nullptr;
}

// Names are compared only within the resource's own type: a blacklisted texture name does not
// affect a material of the same name. A type without a group in the map is never blacklisted.
bool is_blacklisted(const std::unordered_map<int32_t, std::vector<core::EngineString>>& blacklist,
                    const Resource& resource)
{
    const auto found = blacklist.find(static_cast<int32_t>(resource.get_type()));
    if (found == blacklist.end())
        return false;
    for (const core::EngineString& name : found->second) {
        if (name.equals(resource.name))
            return true;
    }
    return false;
}

// Files the record unless an earlier one of the same kind has its name: the
// first of a name wins (meshes excepted while duplicates are allowed).
// Textures, materials and shaders with an empty name are never duplicates.
template <class T>
bool file_unless_duplicate(std::vector<T*>& list, std::unique_ptr<Resource>& resource, const char* what,
                           const core::EngineString& path, bool empty_names_match)
{
    // A reference into the record, not a copy, so it is valid only while the record lives. On a
    // duplicate the record stays with the caller's pointer, which destroys it when file_resource
    // ends.
    const core::EngineString& name = resource->name;
    if (empty_names_match || !name.empty()) {
        for (const T* existing : list) {
            if ((empty_names_match || !existing->name.empty()) && existing->name.equals(name)) {
                core::log_warning_once("Duplicate %s %s in file %s", what, name.c_str(), path.c_str());
                return false;
            }
        }
    }
    // From here the list holds the raw pointer. The cast is unchecked: the caller must pair the
    // list with the record's type, as the switch in file_resource does.
    list.push_back(static_cast<T*>(resource.release()));
    return true;
}

}  // namespace

// Looks for the file in one or two places and reads it whole. With shared and module_first both
// set, the module's Resource folder is tried first, then CommonRes. A name that is unsafe or not
// found gives false and leaves the decision to the caller, whereas a file that exists but cannot
// be read or is damaged is a fatal error.
bool ResourceManager::load_resource_file(const core::EngineString& name, bool shared, bool module_first)
{
    // A module's name must not lead out of its folder; such a file is not found.
    if (!core::is_safe_relative_path(name)) {
        core::log_warning_once("Unable to load resource file %s", name.c_str());
        return false;
    }
    const core::EngineString path =
        shared && !module_first
            ? core::EngineString("CommonRes\\").concat(name).concat_cstr(".brf")
            : core::module_selection().module_path.concat_cstr("Resource\\").concat(name).concat_cstr(".brf");
    const std::string resolved = platform::resolve_path(path.c_str());
    if (!platform::file_exists(resolved)) {
        // The second try clears module_first, so the recursion goes one level deep at most. For a
        // shared file it looks in CommonRes; for any other it checks the module path again and
        // then logs the warning.
        if (module_first)
            return load_resource_file(name, shared, false);
        core::log_warning_once("Unable to load resource file %s", name.c_str());
        return false;
    }
    const std::optional<std::string> bytes = platform::read_file(resolved);
    // The lines below use the bytes without another check, so they rely on fatal_error not
    // returning.
    if (!bytes)
        core::fatal_error("Unable to open file %s", path.c_str());
    core::log_message("Reading resource file %s", path.c_str());
    core::EngineString error;
    if (!read_resource_file(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), path, error))
        core::fatal_error("%s", error.c_str());
    return true;
}

// Parses a whole file from memory and files each record as soon as it is read. On failure it
// returns false with the message in error, but records filed before that point stay in the
// manager's lists.
bool ResourceManager::read_resource_file(const uint8_t* data, size_t size, const core::EngineString& path,
                                         core::EngineString& error)
{
    ResourceFileReader reader(data, size, path);
    int32_t version = 0;
    core::EngineString token;
    reader.string(token);
    // Without the header, the string just read is already the first section token, so it is kept
    // for the loop and the version stays 0.
    if (token.equals_cstr(kHeaderToken.data())) {
        reader.i32(version);
        reader.string(token);
    }
    // A failed token read leaves the token empty, so it is ok() that ends the loop then. A file
    // whose first token is "end" is valid and holds nothing.
    while (reader.ok() && !token.equals_cstr(kEndToken.data())) {
        const Section* section = find_section(token);
        // Sections carry no byte length, so an unknown one cannot be skipped and the reading has
        // to stop.
        if (!section) {
            reader.fail(core::EngineString::format("Unrecognized resource type %s", token.c_str()));
            break;
        }
        int32_t count = 0;
        // False means that the reader has already failed with its own message, which the check
        // after the loop passes on. A zero or negative count gives true, and the record loop then
        // runs no times.
        if (!reader.section_count(count, section->min_record_bytes))
            break;
        for (int32_t i = 0; i < count && reader.ok(); ++i) {
            std::unique_ptr<Resource> record = read_record(section->type, reader, version);
            // A null record is either a refused mesh, after which the loop goes on, or a stopped
            // reading, which the loop condition catches.
            if (record && !file_resource(std::move(record), path, error)) {
                // Filing errors go through the reader too, so that the check after the loop is the
                // one place that reports failure.
                reader.fail(error);
                break;
            }
        }
        // Checked before the next token is read, since that read would fail with the less exact
        // message that the file ends inside a record.
        if (reader.ok() && reader.remaining() == 0) {
            reader.fail_damaged("the file ends before its \"end\" token");
            break;
        }
        reader.string(token);
    }
    if (!reader.ok()) {
        error = reader.error();
        return false;
    }
    return true;
}

// Files a resource handed over directly, under the same rules as one read from a file. A
// blacklisted or duplicate resource is destroyed without an error, so the caller must not keep a
// raw pointer to it across this call.
void ResourceManager::add_resource(std::unique_ptr<Resource> resource, const core::EngineString& path)
{
    core::EngineString error;
    if (!file_resource(std::move(resource), path, error))
        core::fatal_error("%s", error.c_str());
}

// Takes ownership and either moves the record into its list or destroys it. True does not mean
// that it was filed: blacklisted and duplicate records also give true. Only a mesh whose name is
// too short gives false, with error set.
bool ResourceManager::file_resource(std::unique_ptr<Resource> resource, const core::EngineString& path,
                                    core::EngineString& error)
{
    // source_file is an index into resource_files, and a path is added with the first record that
    // comes from it. Removing or reordering entries would make the indices of filed resources
    // point at the wrong path.
    int32_t index = -1;
    for (size_t i = 0; i < resource_files.size(); ++i) {
        if (resource_files[i].equals(path)) {
            index = static_cast<int32_t>(i);
            break;
        }
    }
    if (index < 0) {
        index = static_cast<int32_t>(resource_files.size());
        resource_files.push_back(path);
    }
    resource->source_file = index;
    if (is_blacklisted(blacklist, *resource))
        return true;  // dropped without a word

    switch (resource->get_type()) {
    case ResourceType::mesh: {
        const core::EngineString& name = resource->name;
        // When duplicates are allowed, the loop goes on to the end and the mesh is filed beside
        // its namesakes; otherwise the first match drops it.
        for (const Mesh* existing : meshes) {
            if (!existing->name.equals(name))
                continue;
            core::log_warning_once("Duplicate mesh %s in file %s", name.c_str(), path.c_str());
            if (!config::settings::general.bAllowDuplicateMeshes)
                return true;
        }
        // An empty name or "a" is refused and "ab" passes. Unlike a duplicate, this is an error
        // that ends the reading of the whole file.
        if (name.get_length() < kMinMeshNameLength) {
            error = core::EngineString::format("Mesh %s in file %s has an invalid name (min 2 characters)",
                                               name.c_str(), path.c_str());
            return false;
        }
        meshes.push_back(static_cast<Mesh*>(resource.release()));
        meshes.back()->resource_owned = true;  // the manager's: no copy or list deletes it
        // The new mesh goes to the end whatever its place in the order, so the list can no longer
        // count as sorted.
        meshes_sorted = false;
        break;
    }
    case ResourceType::texture:
        file_unless_duplicate(textures, resource, "texture", path, false);
        break;
    case ResourceType::material:
        // Only a filed material takes a sort id; a dropped one must not, because back() would then
        // be an earlier material. The counter wraps at kMaterialSortIds, so ids repeat once more
        // materials than that are filed and cannot serve as unique keys.
        if (file_unless_duplicate(materials, resource, "material", path, false)) {
            materials.back()->sort_id = material_counter;
            material_counter = (material_counter + 1) % kMaterialSortIds;
        }
        break;
    case ResourceType::shader:
        if (file_unless_duplicate(shaders, resource, "shader", path, false)) {
            shaders.back()->sort_id = shader_counter;
            shader_counter = (shader_counter + 1) % kShaderSortIds;
        }
        break;
    case ResourceType::physics_material:
        // The true here and in the cases below makes empty names count as equal, so a second
        // unnamed record of the same kind is dropped.
        file_unless_duplicate(physics_materials, resource, "physics material", path, true);
        break;
    case ResourceType::body:
        file_unless_duplicate(bodies, resource, "body", path, true);
        break;
    case ResourceType::skeleton:
        file_unless_duplicate(skeletons, resource, "skeleton model", path, true);
        break;
    case ResourceType::skeleton_anim:
        file_unless_duplicate(skeleton_anims, resource, "skeleton animation", path, true);
        break;
    case ResourceType::technique:
        break;  // never from a file: nothing is filed
    }
    return true;
}

}  // namespace zyn::resources
