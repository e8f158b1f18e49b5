// The navigation face under the agent, kept between steps: searched again
// only when the agent moved, first among the faces around the last one,
// then over the whole mesh. A new face that is not beside the old one
// means the agent left its planned path, which the AI then plans again.

#include <algorithm>

#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "scene/navigation/nav_face.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

constexpr float kUnmovedSquared = 1e-13f;

bool lists_face(const scene::NavFace& face, const scene::NavFace* other)
{
    return std::find(face.neighbours.begin(), face.neighbours.end(), other) != face.neighbours.end();
}

// Beside each other: one lists the other, or both list a third face.
bool are_faces_beside(const scene::NavFace& a, const scene::NavFace& b)
{
    if (lists_face(a, &b) || lists_face(b, &a))
        return true;
    for (const scene::NavFace* shared : a.neighbours)
        if (shared && lists_face(b, shared))
            return true;
    return false;
}

}  // namespace

const scene::NavFace* Agent::update_nav_face()
{
    // A face the mesh no longer lets anyone walk is forgotten.
    if (nav_face && !nav_face->enabled)
        nav_face = nullptr;
    // Not moved: what the last search found, even nothing.
    const core::Vec3 searched{nav_values[0], nav_values[1], nav_values[2]};
    if ((position.to_vec3() - searched).length_squared() <= kUnmovedSquared)
        return nav_face;
    // Near the face found last, else anywhere.
    nav_values = {position.x, position.y, position.z, 0.0f};
    const Mission& m = *mission();
    if (!m.scene)
        return nav_face;
    const core::Vec3 at = position.to_vec3();
    const scene::NavFace* old_face = nav_face;
    const scene::NavFace* found = nullptr;
    if (old_face && old_face->contains_point(at))
        found = old_face;
    if (!found && old_face)
        found = m.scene->search_nav_faces(at, const_cast<scene::NavFace*>(old_face));
    if (!found)
        found = m.scene->find_nav_face(at);
    nav_face = found;
    // A jump to a face not beside the old one breaks the planned path.
    if (ai.path_valid && old_face && found && old_face != found && !are_faces_beside(*old_face, *found)) {
        ai.path_valid = 0;
        ai.repath = 1;
    }
    return nav_face;
}

}  // namespace zyn::mission
