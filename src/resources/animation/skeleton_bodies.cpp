/*
 * Turns the skeleton body XML into plain definitions, then copies them onto the bones of loaded
 * skeletons. load_skeleton_bodies drives it: it finds the text, empties the shared list behind
 * skeleton_body_defs, has read_skeleton_bodies_text refill it and calls apply_skeleton_bodies.
 * Reading goes down from skeleton to bone to capsule, each level building the one below. The
 * definitions stay in the shared list after they are applied.
 */
#include "resources/animation/skeleton_bodies.h"

#include <tinyxml2.h>

#include "core/files/current_module.h"
#include "core/log/log.h"
#include "core/math/math_constants.h"
#include "platform/fs/file_system.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

using core::kDegreesToRadians;
constexpr float kShortDirection = 0.01f;
constexpr const char* kBodiesFile = "Data\\skeleton_bodies.xml";

// Numbers are read as doubles and kept as floats; an absent or malformed
// attribute keeps what the field holds.
void read_float(const tinyxml2::XMLElement& element, const char* name, float& value)
{
    double number = 0.0;
    if (element.QueryDoubleAttribute(name, &number) == tinyxml2::XML_SUCCESS)
        value = static_cast<float>(number);
}

void read_flag(const tinyxml2::XMLElement& element, const char* name, uint32_t bit, uint32_t& flags)
{
    int value = 0;
    if (element.QueryIntAttribute(name, &value) != tinyxml2::XML_SUCCESS)
        return;
    // A non-zero value sets the bit and 0 clears it, while the other bits stay. An absent
    // attribute has already returned, so a flag set beforehand survives.
    flags = value != 0 ? flags | bit : flags & ~bit;
}

core::EngineString read_name(const tinyxml2::XMLElement& element)
{
    // Attribute gives null when the element has no name; the definition is then still read, under
    // an empty name.
    const char* name = element.Attribute("name");
    return core::EngineString(name ? name : "");
}

// A direction shorter than 0.01 (absent, or given too short to mean one) takes the fallback.
core::Vec3 direction_or(const core::Vec3& given, const core::Vec3& fallback)
{
    // The length is tested before normalising, so (0, 0.005, 0) falls back while (0, 0, 2) becomes
    // (0, 0, 1).
    const core::Vec3 direction = given.length() < kShortDirection ? fallback : given;
    return direction.normalized();
}

}  // namespace

void read_bone_capsule(const tinyxml2::XMLElement& element, BoneCapsule& capsule)
{
    read_float(element, "radius", capsule.radius);
    read_float(element, "pos_x", capsule.end1.x);
    read_float(element, "pos_y", capsule.end1.y);
    read_float(element, "pos_z", capsule.end1.z);
    read_float(element, "pos2_x", capsule.end2.x);
    read_float(element, "pos2_y", capsule.end2.y);
    read_float(element, "pos2_z", capsule.end2.z);
    read_flag(element, "for_ragdoll_only", kCapsuleRagdollOnly, capsule.flags);
    read_flag(element, "for_collision_only", kCapsuleCollisionOnly, capsule.flags);
}

void BoneBodyDef::read(const tinyxml2::XMLElement& element)
{
    name = read_name(element);
    read_float(element, "bone_mass", mass);
    read_float(element, "bone_cone_min", cone_min);
    read_float(element, "bone_cone_max", cone_max);
    read_float(element, "rotate_side", rotate.x);
    read_float(element, "rotate_forward", rotate.y);
    read_float(element, "rotate_up", rotate.z);
    // All three angles are in by now, so they are scaled together and once: 90 becomes about
    // 1.571. The cone, plane and twist limits keep the unit of the file.
    rotate = rotate * kDegreesToRadians;
    read_float(element, "socket_dir_x", socket_dir.x);
    read_float(element, "socket_dir_y", socket_dir.y);
    read_float(element, "socket_dir_z", socket_dir.z);
    read_float(element, "plane_dir_x", plane_dir.x);
    read_float(element, "plane_dir_y", plane_dir.y);
    read_float(element, "plane_dir_z", plane_dir.z);
    read_float(element, "bone_plane_min", plane_min);
    read_float(element, "bone_plane_max", plane_max);
    read_float(element, "bone_twist_limit_min", twist_min);
    read_float(element, "bone_twist_limit_max", twist_max);
    socket_dir = direction_or(socket_dir, {0.0f, 1.0f, 0.0f});
    plane_dir = direction_or(plane_dir, {1.0f, 0.0f, 0.0f});
    // A twist given by its minimum alone is symmetric about zero.
    if (twist_max == -1.0f) {
        // The maximum is set first, while twist_min still holds the value read. A minimum of 30
        // alone gives -30 to 30, and the untouched defaults 1 and -1 give -1 to 1.
        twist_max = twist_min;
        twist_min = -twist_min;
    }
    const tinyxml2::XMLElement* bodies = element.FirstChildElement("Bodies");
    if (bodies == nullptr)
        return;
    // Only the first capsule has to be tagged body: the unnamed sibling step takes every later
    // element under Bodies as a capsule too.
    for (const tinyxml2::XMLElement* body = bodies->FirstChildElement("body"); body;
         body = body->NextSiblingElement()) {
        BoneCapsule capsule;
        read_bone_capsule(*body, capsule);
        capsules.push_back(capsule);
    }
}

void SkeletonBodyDef::read(const tinyxml2::XMLElement& element)
{
    name = read_name(element);
    const tinyxml2::XMLElement* list = element.FirstChildElement("Bones");
    if (list == nullptr)
        return;
    // Every element visited adds one entry, even without attributes, because apply_skeleton_bodies
    // pairs entries with bones by position; skipping one would shift all that follow.
    for (const tinyxml2::XMLElement* bone = list->FirstChildElement("Bone"); bone; bone = bone->NextSiblingElement()) {
        BoneBodyDef def;
        def.read(*bone);
        bones.push_back(std::move(def));
    }
}

std::vector<SkeletonBodyDef>& skeleton_body_defs()
{
    static std::vector<SkeletonBodyDef> defs;
    return defs;
}

bool read_skeleton_bodies_text(const char* text, size_t length)
{
    tinyxml2::XMLDocument document;
    // The whole text is parsed before anything is appended, so a failure leaves the definitions as
    // they were. Empty text fails too, but well-formed XML without a Skeletons element succeeds
    // and adds nothing.
    if (document.Parse(text, length) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    const tinyxml2::XMLElement* skeletons = root ? root->FirstChildElement("Skeletons") : nullptr;
    if (skeletons == nullptr)
        return true;
    for (const tinyxml2::XMLElement* element = skeletons->FirstChildElement("Skeleton"); element;
         element = element->NextSiblingElement()) {
        SkeletonBodyDef def;
        def.read(*element);
        skeleton_body_defs().push_back(std::move(def));
    }
    return true;
}

void apply_skeleton_bodies()
{
    for (const SkeletonBodyDef& def : skeleton_body_defs()) {
        Skeleton* skeleton = resource_manager().find_skeleton(def.name);
        if (skeleton == nullptr) {
            core::log_warning_once("Unable to find skeleton model %s", def.name.c_str());
            continue;
        }
        // Stops at the shorter list: with 20 bones and 18 definitions, bones 18 and 19 keep what
        // they had.
        for (size_t j = 0; j < skeleton->bones.size() && j < def.bones.size(); ++j) {
            const BoneBodyDef& from = def.bones[j];
            SkeletonBone& bone = skeleton->bones[j];
            bone.name = from.name;
            bone.capsules = from.capsules;
            // Takes no arguments and so works from the bone itself, whose capsules must be
            // replaced first.
            bone.split_capsules();
            bone.bone_mass = from.mass;
            bone.bone_cone_min = from.cone_min;
            bone.bone_cone_max = from.cone_max;
            bone.bone_twist_limit_min = from.twist_min;
            bone.bone_twist_limit_max = from.twist_max;
            bone.rotate = from.rotate;
            bone.socket_dir = from.socket_dir;
            bone.bone_plane_min = from.plane_min;
            bone.bone_plane_max = from.plane_max;
            bone.plane_dir = from.plane_dir;
        }
    }
}

void load_skeleton_bodies()
{
    const core::EngineString module_file = core::module_selection().module_path.concat_cstr(kBodiesFile);
    // The second path is tried only when this file cannot be read; one that is read but does not
    // parse goes straight to the error below.
    std::optional<std::string> text = platform::read_file(platform::resolve_path(module_file.c_str()));
    if (!text)
        text = platform::read_file(platform::resolve_path(kBodiesFile));
    // A run without a screen cannot answer a retry box: a file that is
    // missing now ends the program as the box's Cancel would.
    skeleton_body_defs().clear();  // a module loaded again reads them afresh
    if (!text || !read_skeleton_bodies_text(text->data(), text->size())) {
        core::log_error_on_screen("Unable To Load Skeleton Body File! (%s)", module_file.c_str());
        core::fatal_error("Exiting...");
    }
    apply_skeleton_bodies();
}

}  // namespace zyn::resources
