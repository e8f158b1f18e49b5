/*
 * Holds the one seam through which the renderer reaches the scene's segment test, with a default
 * that reports every segment free.
 */
#include "resources/renderer/scene_render_queries.h"

namespace zyn::resources {

core::Seam<SceneRenderQueries>& scene_render_queries_seam()
{
    static SceneRenderQueries nothing_blocks;
    static core::Seam<SceneRenderQueries> seam("resources: scene render queries", nothing_blocks);
    return seam;
}

namespace {

// Makes the seam during static initialisation, without waiting for a first query.
[[maybe_unused]] core::Seam<SceneRenderQueries>& g_scene_queries_seam_made = scene_render_queries_seam();

}  // namespace

SceneRenderQueries& scene_render_queries() { return scene_render_queries_seam().get(); }
void set_scene_render_queries(SceneRenderQueries* queries) { scene_render_queries_seam().set(queries); }

}  // namespace zyn::resources
