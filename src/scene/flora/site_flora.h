#pragma once
// The flora objects of a generated site's scene-object file at mission
// start, after the terrain is generated and before its flora is built.

#include <cstdint>
#include <vector>

namespace zyn::scene {

struct SceneObjectRecord;
class TerrainGenerator;

// Without `keep_flora_objects` (the extension's flora-object switch) every
// flora object joins the generated flora lists and keeps no mission object
// of its own. With it every flora object keeps its mission object, and
// trees and rocks with levels of detail also join the lists as site
// instances, which add only their far billboards. Returns the indices (into
// `objects`) of the flora objects that keep a mission object.
std::vector<int32_t> add_site_flora_objects(TerrainGenerator& generator, const std::vector<SceneObjectRecord>& objects,
                                            bool keep_flora_objects);

}  // namespace zyn::scene
