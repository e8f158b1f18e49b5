#pragma once
// Skeleton bodies: Data\skeleton_bodies.xml gives, per skeleton and per
// bone, the mass, the joint limits and axes and the capsules that ragdolls
// and bone hit tests use. Read once while the campaign data loads (the
// skeletons exist by then) and copied into the skeletons' bones, which are
// matched by index, not by name.
//
//   <any root>
//     <Skeletons>
//       <Skeleton name="skel_human">        (and every following sibling)
//         <Bones>
//           <Bone name="..." bone_mass="..." ...>   (and every following sibling)
//             <Bodies> <body radius="..." pos_x="..." ... /> ... </Bodies>

#include <vector>

#include "core/text/engine_string.h"
#include "resources/animation/skeleton.h"

namespace tinyxml2 {
class XMLElement;
}

namespace zyn::resources {

struct BoneBodyDef {
    core::EngineString name;
    float mass = 1.0f;
    float cone_min = -0.01f;  // degrees
    float cone_max = 1.0f;
    core::Vec3 rotate;      // side, forward, up; radians
    core::Vec3 socket_dir;  // unit; (0, 1, 0) when absent
    core::Vec3 plane_dir;   // unit; (1, 0, 0) when absent
    float plane_min = 0.0f;
    float plane_max = 0.0f;
    float twist_min = 1.0f;
    float twist_max = -1.0f;
    std::vector<BoneCapsule> capsules;

    void read(const tinyxml2::XMLElement& element);
};

struct SkeletonBodyDef {
    core::EngineString name;
    std::vector<BoneBodyDef> bones;

    void read(const tinyxml2::XMLElement& element);
};

void read_bone_capsule(const tinyxml2::XMLElement& element, BoneCapsule& capsule);

// The definitions read so far, in file order.
std::vector<SkeletonBodyDef>& skeleton_body_defs();

// Reads the document's text into the definitions (appended); false when it
// is not XML.
[[nodiscard]] bool read_skeleton_bodies_text(const char* text, size_t length);
// Copies every definition into the skeleton of its name; an unknown
// skeleton is warned about once.
void apply_skeleton_bodies();
// The module's Data\skeleton_bodies.xml, else the one in the working
// folder, read (in place of any read before) and applied. Neither there
// ends the program.
void load_skeleton_bodies();

}  // namespace zyn::resources
