#pragma once
// What the renderer asks of a view's scene, which lives in a later library:
// whether a segment is free of terrain and bodies (the sun's visibility).
// The default answers that nothing blocks; the program's wiring sets the
// scene library's answer.

#include "core/seam.h"

namespace zyn::core {
struct Vec3;
}
namespace zyn::scene {
class Scene;
}

namespace zyn::resources {

class SceneRenderQueries {
public:
    virtual ~SceneRenderQueries() = default;
    // True when nothing blocks the segment, clipped to `max_length`.
    virtual bool segment_is_free(const scene::Scene& scene, const core::Vec3& start, const core::Vec3& end,
                                 float max_length)
    {
        return true;
    }
};

core::Seam<SceneRenderQueries>& scene_render_queries_seam();
SceneRenderQueries& scene_render_queries();
void set_scene_render_queries(SceneRenderQueries* queries);  // null restores the default

}  // namespace zyn::resources
