#pragma once
// The scene's answers to the renderer's questions about a view's scene.

#include "resources/renderer/scene_render_queries.h"

namespace zyn::scene {

resources::SceneRenderQueries& scene_answers_for_renderer();

}  // namespace zyn::scene
