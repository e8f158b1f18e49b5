#pragma once
// The scene's answers to the renderer's questions about a view's scene.

#include "resources/scene_render_queries.h"

SceneRenderQueries& scene_answers_for_renderer();
