/*
 * Passes the renderer's free-segment question on to Scene::cast_ray and drops the body it hit,
 * through one stateless adapter built on the first call.
 */
#include "scene/scene_render_queries_impl.h"

#include "core/vec3.h"
#include "scene/scene.h"

namespace {

class SceneAnswers final : public SceneRenderQueries {
public:
    bool segment_is_free(const Scene& scene, const Vec3& start, const Vec3& end, float max_length) override
    {
        Body* hit = nullptr;
        return scene.cast_ray(start, end, hit, max_length);
    }
};

}  // namespace

SceneRenderQueries& scene_answers_for_renderer()
{
    static SceneAnswers answers;
    return answers;
}
