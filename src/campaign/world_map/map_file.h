#pragma once
// Reading the world map's mesh from the module's "map.txt": whitespace-
// separated tokens with no header,
//   V                 vertex count
//   V x { x y z }     the map plane's x, y and the height z
//   F                 face count
//   F x { code second n  n x corner }
// code is the terrain code (a signed 16-bit value), second a 32-bit value
// kept with the face, n the corner count (3 or 4, the room of a mesh face)
// and the corners indices into the vertex list, counter-clockwise seen from
// above. Every token is checked: a count or code that is no whole number in
// its range, a coordinate that is no finite number, a face of too many or
// too few corners and a corner outside the vertex list are refused with the
// file (and the face) named. A file that ends early stops at the text
// reader's end-of-file error.

#include "core/text/engine_string.h"

namespace zyn::core {
class TextFileReader;
}
namespace zyn::resources {
class Manifold;
}

namespace zyn::campaign {

// Fills `mesh` (emptied first) and builds its edges and adjacency; false,
// with the reason in `error` and `mesh` empty, for a token that breaks the
// format.
[[nodiscard]] bool read_map_mesh(core::TextFileReader& reader, resources::Manifold& mesh, core::EngineString& error);

}  // namespace zyn::campaign
