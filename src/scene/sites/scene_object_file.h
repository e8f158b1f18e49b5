#pragma once
// Scene-object files (".sco"): the placed objects of a site (scene props,
// items, flora), its navigation mesh and its ground paint. They come from the
// module's SceneObj folder or, for downloaded maps, from the per-user one, so
// every count is checked against the bytes that remain: a damaged file is
// refused whole, with one reason, and nothing is read past its end.
//
// Layout (little-endian; int32 and float are 4 bytes; a string is an int32
// byte count and that many bytes without terminator):
//   0        int32 A: -717 marks a versioned file; otherwise A is the
//            object count and the version is 0
//   4        int32 version                  (only when A = -717)
//   8        int32 object count             (only when A = -717)
//   4 or 12  object records, count times:
//              int32 kind (0 scene prop, 2 item, 4 flora)
//              int32 kind id
//              int32 not used (written 0)
//              12 float frame: side x y z, forward x y z, up x y z, origin x y z
//              string name of the kind
//              int32 variation value 1
//              int32 variation value 2      (version >= 2)
//              3 float scale x y z          (version >= 3; otherwise 1, 1, 1)
//   ...      version >= 4: navigation block: int32 n, then n bytes
//   ...      optional, when bytes remain: uint32 ground-paint magic
//            0xFF4AD1A6, int32 n, then n bytes (ground_paint.h)

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/position.h"
#include "core/math/vec3.h"
#include "core/text/engine_string.h"

namespace zyn::scene {

constexpr int32_t kSceneObjectFileMark = -717;
constexpr int32_t kLatestSceneObjectVersion = 4;

enum SceneObjectKind : int32_t {
    kSceneObjectProp = 0,
    kSceneObjectItem = 2,
    kSceneObjectFlora = 4,
};

// One placed object as the file holds it, and as the mission takes it over.
struct SceneObjectRecord {
    int32_t kind = kSceneObjectProp;
    int32_t kind_id = 0;
    core::Position frame;
    core::EngineString name;  // the kind's name
    int32_t variation_1 = 0;
    int32_t variation_2 = 0;
    core::Vec3 scale{1.0f, 1.0f, 1.0f};
    // Not in the file: set when the kind is resolved by name.
    int32_t value = 100;  // the scene prop's hit points, else 100
    int32_t index = 0;    // position in the file
    bool in_use = false;
};

struct SceneObjectFile {
    int32_t version = kLatestSceneObjectVersion;
    std::vector<SceneObjectRecord> objects;
    std::vector<uint8_t> nav_mesh;  // version >= 4 (nav_mesh_blob.h)
    bool has_ground_paint = false;
    std::vector<uint8_t> ground_paint;  // the blob after magic and count (ground_paint.h)
};

struct SceneObjectParse {
    bool ok = false;
    // Bytes remained after the navigation block, but not the ground-paint
    // magic: the objects and the navigation block stand, the paint is ignored.
    bool bad_paint_magic = false;
    core::EngineString error;  // why the file was refused, with the byte position
};

// Reads a whole file's bytes. Damaged (a count or string past the end, a
// navigation block or ground paint that does not hold together): `ok` false
// and `file` unchanged. Kinds are not resolved here.
SceneObjectParse parse_scene_object_file(const uint8_t* bytes, size_t size, SceneObjectFile& file);

// The file's bytes in the layout of `file.version` (0 to 4): version 0 has
// no header, the navigation block needs version 4, the ground paint is
// written when `has_ground_paint`.
void write_scene_object_file(const SceneObjectFile& file, std::vector<uint8_t>& bytes);
// Replaces the file whole or not at all (save_user_file): false, logged
// with the file's name, and the old file kept when it cannot be written.
[[nodiscard]] bool save_scene_object_file(const core::EngineString& path, const SceneObjectFile& file);

}  // namespace zyn::scene
