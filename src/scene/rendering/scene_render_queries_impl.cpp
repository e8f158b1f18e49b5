/*
 * Answers the renderer's question whether a segment is free by casting a ray through the given
 * scene and discarding the body hit. One stateless object, built on first use, serves every
 * caller.
 */
#include "scene/rendering/scene_render_queries_impl.h"

#include "core/math/vec3.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

class SceneAnswers final : public resources::SceneRenderQueries {
public:
    bool segment_is_free(const Scene& scene, const core::Vec3& start, const core::Vec3& end, float max_length) override
    {
        resources::Body* hit = nullptr;
        return scene.cast_ray(start, end, hit, max_length);
    }
};

}  // namespace

resources::SceneRenderQueries& scene_answers_for_renderer()
{
    static SceneAnswers answers;
    return answers;
}

}  // namespace zyn::scene
