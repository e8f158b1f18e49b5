// The mission debug window's look at the selected agent: its identity,
// position and AI state as tooltip lines, and its remaining path drawn over
// the navigation mesh by the mission's path entity.

#include <memory>

#include "core/math/vec2.h"
#include "mission/mission.h"
#include "resources/meshes/mesh.h"
#include "scene/entities/entity.h"
#include "scene/navigation/ai_mesh.h"
#include "scene/navigation/nav_face.h"
#include "scene/scene.h"
#include "script/items/item_kind.h"
#include "ui/manager/ui_manager.h"
#include "windows/ai_state_names.h"
#include "windows/mission_debug_window.h"

namespace zyn::windows {

namespace {

constexpr uint32_t kTitleColour = 0xFFEE2233;
constexpr uint32_t kLineColour = 0xFFFFFFFF;
constexpr float kTitleSize = 0.03f;
constexpr float kLineSize = 0.02f;
constexpr float kInfoX = 0.0f;
constexpr float kInfoY = 0.7f;
constexpr int32_t kPlainPlacement = 0;
constexpr float kPathBoundsHalfSize = 100000.0f;
constexpr int32_t kMarkedFacesColourMode = 2;
// The mission's debug_view word that holds the path entity's id + 1 (0: none yet).
constexpr size_t kPathEntityWord = 0;

// Bow, crossbow, thrown weapon or firearm in the weapon hand.
[[nodiscard]] bool wields_ranged_weapon(const mission::Agent& agent)
{
    // An empty hand or an unknown item has no kind and counts as not ranged.
    const script::ItemKind* kind = agent.get_wielded_item(0).find_kind();
    return kind && kind->is_ranged_weapon();
}

[[nodiscard]] scene::Entity* find_path_entity(mission::Mission& m)
{
    // A word of 8 stands for entity 7. On a null result show_agent_path adds an entity, while
    // hide_path and clear_path do nothing.
    const int32_t word = m.debug_view[kPathEntityWord];
    if (word <= 0 || !m.scene)
        return nullptr;
    return m.scene->find_entity(word - 1);
}

}  // namespace

// Needs a mission and a live selected agent, which update checks before the call. It rebuilds the
// whole tooltip and the path together, so both show the same moment.
void MissionDebugWindow::show_agent_info()
{
    mission::Mission& m = *mission::mission();
    const mission::Agent& agent = m.get_agent(selected_agent);
    const mission::AgentAi& ai = agent.ai;
    ui::UiManager& ui = ui::ui_manager();
    ui.reset_tooltip(nullptr, true);
    // The temporary strings behind the c_str() calls live until format has returned, so each line
    // ends up with its own text.
    const core::EngineString lines[] = {
        core::EngineString::format("[%d] %s", selected_agent, agent.get_name().c_str()),
        core::EngineString::format("Position: %.2f, %.2f, %.2f", static_cast<double>(agent.position.x),
                                   static_cast<double>(agent.position.y), static_cast<double>(agent.position.z)),
        core::EngineString::format("AI behavior: %s", ai_behavior_name(ai.behaviour).c_str()),
        core::EngineString::format("AI combat state: %s",
                                   ai_combat_state_name(ai.combat_state, wields_ranged_weapon(agent)).c_str()),
        core::EngineString::format("AI ranged target state: %s",
                                   ai_ranged_target_state_name(ai.ranged_target_state).c_str()),
        core::EngineString::format("AI look target flags: %s", ai_look_flags_text(ai.look_flags).c_str()),
        core::EngineString::format("AI move target flags: %s", ai_move_flags_text(ai.move_flags).c_str()),
    };
    bool first = true;
    for (const core::EngineString& line : lines) {
        // The colours have their top bit set; the cast hands the same 32 bits over as a signed
        // number.
        ui.add_tooltip_line(line, static_cast<int32_t>(first ? kTitleColour : kLineColour), false,
                            first ? kTitleSize : kLineSize);
        first = false;
    }
    ui.set_tooltip_position(core::Vec2(kInfoX, kInfoY), kPlainPlacement);
    show_agent_path(selected_agent);
    // Starts the next one-second wait and drops the request from pick or toggle_pause, so update
    // does not rebuild the lines on every frame.
    refresh_timer.reset();
    m_lines_due = false;
}

// Draws the path by marking navigation faces and building a picture of the mesh with the marked
// ones coloured.
void MissionDebugWindow::show_agent_path(int32_t agent_id)
{
    mission::Mission& m = *mission::mission();
    if (!m.scene)
        return;
    scene::Entity* entity = find_path_entity(m);
    if (!entity) {
        // The id is kept in the mission and not in this window, so a window opened again on the
        // same mission finds the entity instead of adding another.
        entity = m.scene->add_entity();
        m.debug_view[kPathEntityWord] = entity->id + 1;
    }
    entity->set_cube_bounds(kPathBoundsHalfSize);

    // Marked: the faces the agent still has to cross, the face its AI
    // planned for and the face it stands on.
    const mission::Agent& agent = m.get_agent(agent_id);
    scene::AiMesh& mesh = m.ai_mesh;
    // Marks are left on the shared mesh after drawing, so those of the last agent or of faces
    // already crossed must go first.
    for (scene::NavFace* face : mesh.faces)
        face->mark = false;
    // Walks from the current point to the end: index 2 of length 5 marks entries 2, 3 and 4. A
    // negative index ends the loop at once, the last bound keeps it inside the array, and null
    // entries are skipped.
    for (int32_t i = agent.ai.path_index; i >= 0 && i < agent.ai.path_length && i < mission::kMaxAiPathPoints; ++i)
        if (const scene::NavFace* face = agent.ai.path_faces[static_cast<size_t>(i)])
            const_cast<scene::NavFace*>(face)->mark = true;
    // May be null, and may be one of the path's faces too; marking a face twice changes nothing.
    if (agent.ai.planned_face)
        const_cast<scene::NavFace*>(agent.ai.planned_face)->mark = true;
    if (agent.nav_face)
        const_cast<scene::NavFace*>(agent.nav_face)->mark = true;
    // The mesh belongs to the mission, so its colour mode is changed only for the build and then
    // put back.
    const int32_t saved_mode = mesh.debug_color_mode;
    mesh.debug_color_mode = kMarkedFacesColourMode;
    std::unique_ptr<resources::Mesh> picture = mesh.build_debug_mesh();
    mesh.debug_color_mode = saved_mode;
    // The old picture is dropped first, otherwise each refresh would stack one more mesh on the
    // entity.
    entity->clear_meshes();
    entity->add_mesh(std::move(picture));
    entity->set_cube_bounds(kPathBoundsHalfSize);
    // An earlier pick may have hidden the entity through hide_path.
    entity->visible = true;
}

// Keeps the entity and its meshes and only switches the drawing off; the next show_agent_path
// turns it on again.
void MissionDebugWindow::hide_path()
{
    mission::Mission* m = mission::mission();
    if (!m)
        return;
    if (scene::Entity* entity = find_path_entity(*m))
        entity->visible = false;
}

// Empties the meshes but leaves them on the entity, whose id stays in the mission's debug_view for
// the next opening.
void MissionDebugWindow::clear_path()
{
    mission::Mission* m = mission::mission();
    if (!m)
        return;
    if (scene::Entity* entity = find_path_entity(*m))
        for (const std::unique_ptr<resources::Mesh>& mesh : entity->meshes)
            mesh->clear_geometry();
}

}  // namespace zyn::windows
