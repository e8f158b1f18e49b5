#pragma once
// The readable description of a resource file that the resource-file writer
// builds .brf files from. One record per block: a line "<kind> <name>",
// lines of fields, and "end". Records are written in the order given; a
// change of kind starts a new section. Blank lines and text after '#' are
// ignored; numbers may be decimal or 0x-hexadecimal.
//
//   version 1                         the "rfver " header with the version (else none: version 0)
//
//   texture cursor.dds                flags <u32>
//   shader def_shader                 flags, requirements <u32>, technique <name>,
//                                     alternatives <name>...  (at most 3)
//   material default                  flags, shader <name>, textures <5 names>,
//                                     power <f>, specular <r> <g> <b>
//   physics_material default          flags, occlusion <f>
//   mesh track                        flags, material <name>,
//                                     position <x> <y> <z>
//                                     vertex <position> <argb> <nx> <ny> <nz> <u> <v>
//                                            [<tx> <ty> <tz> <binormal sign 0|1>]
//                                     face <v0> <v1> <v2>
//                                     box <x0> <y0> <z0> <x1> <y1> <z1> [<argb>]
//                                            (six faces of their own, after
//                                            what the mesh has; with tangents)
//                                     tube <x> <y> <bottom z> <top z> <radius x> <radius y> <rings> <sides> [<argb>]
//                                            (an upright tube of rings, closed at
//                                            both ends, after what the mesh has)
//                                     limb <x0> <y0> <z0> <x1> <y1> <z1> <side r0> <across r0> <side r1> <across r1>
//                                            <rings> <sides> [<argb>]  (the same tube between
//                                            any two ends, tapering from the first's radii to
//                                            the second's: tools/mesh_shapes.h)
//                                     skin <bone> (<position> <weight>)...
//                                     skin_nearest <skeleton> [<bone>...]  (every position weighted
//                                            to its nearest one or two of these bones of a
//                                            skeleton of the same file, in its model space:
//                                            tools/mesh_skinning.h)
//                                     key <time>, key_position <x> <y> <z>, key_normal <x> <y> <z>
//   body hitbox                       sphere <r> <x> <y> <z> <flags>
//                                     capsule <r> <x1> <y1> <z1> <x2> <y2> <z2> <flags>
//                                     face <flags>  then  point <x> <y> <z>  (3 or 4)
//                                     manifold  then  point ... and  manifold_face <flags> <i>...
//                                     composite  then its parts as above
//   skeleton skel_human               bone <parent> <name> <flags> <12 floats: side, forward, up, origin>
//   skeleton_anim anim_walk           track, rotation <frame> <x> <y> <z> <w>, root <frame> <x> <y> <z>
//
// Vertex tangents are written when the file's version is 1 and the mesh's
// flags have bit 16 (0x10000); otherwise the reader computes them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/resource.h"

struct BrfDocument {
    int32_t version = -1;  // -1: no "rfver " header
    std::vector<std::unique_ptr<zyn::resources::Resource>> records;
};

// Parses the text; false with "<source>:<line>: why" in `error`.
bool parse_brf_description(const std::string& text, const std::string& source, BrfDocument& out, std::string& error);
