// Presentations for scripts: queue one as the next screen, name the one a
// game menu starts, set how long the running one lasts, ask whether one
// runs; and, on the running one, the container new overlays go into, an
// overlay's place, its render order and the material of its meshes.

#include <algorithm>

#include "campaign/game.h"
#include "core/math/position.h"
#include "operations/checks/id_checks.h"
#include "operations/interface/top_window.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "operations/presentations/overlay_operands.h"
#include "operations/presentations/presentation_queue.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "script/interpreter/script_errors.h"
#include "ui/widget.h"
#include "ui/window_stack/battle_window_state.h"
#include "ui/window_stack/presentation.h"

namespace zyn::operations {

namespace {

// The context word of a game menu's opening block.
constexpr int32_t kMenuOpeningContext = 8;
// Durations are given in hundredths of a second.
constexpr float kDurationUnitsPerSecond = 100.0f;
// The render orders scripts may give.
constexpr int32_t kLowestRenderOrder = -99;
// Both limits are themselves accepted: -99 and 998 pass, while -100 and 999 make
// set_overlay_render_order return without a change.
constexpr int32_t kHighestRenderOrder = 998;
// The mesh slot a material change leaves alone.
constexpr int32_t kMaterialKeptSlot = 7;

void queue_presentation_screen(script::OperationCall& call)
{
    // The discarded result is false when no game runs, so in that case the operation has no effect
    // and the script is not told.
    if (script::check_presentation_id(call.ints[0]))
        (void)queue_presentation(call.ints[0]);
}

void set_menu_presentation(script::OperationCall& call)
{
    // In any other context neither the id check nor the store below takes place.
    if (call.trigger_code != kMenuOpeningContext)
        return;
    campaign::Game* game = campaign::game();
    // The id is checked only while there is a game. A later call overwrites the id stored by an
    // earlier one.
    if (game && script::check_presentation_id(call.ints[0]))
        game->pending_menu_id = call.ints[0];
}

void set_presentation_duration(script::OperationCall& call)
{
    // An operand of 250 gives 2.5 seconds.
    if (ui::Presentation* running = ui::running_presentation())
        running->duration = static_cast<float>(call.ints[0]) / kDurationUnitsPerSecond;
}

void presentation_is_active(script::OperationCall& call)
{
    // Cleared before the id check, so that a refused id answers false instead of leaving the
    // condition from an earlier operation.
    call.condition = false;
    const int32_t id = call.ints[0];
    if (!script::check_presentation_id(id))
        return;
    // With the tactical window on top, the battle window's list decides and several presentations
    // can count as active. Under any other window only the single running presentation is
    // compared.
    if (top_window_id() == kTacticalWindow) {
        const std::vector<ui::Presentation*>& listed = ui::battle_window_state().presentations;
        // Null entries are skipped, and an empty list answers false.
        call.condition = std::any_of(listed.begin(), listed.end(), [id](const ui::Presentation* presentation) {
            return presentation != nullptr && presentation->kind_id == id;
        });
        return;
    }
    const ui::Presentation* running = ui::running_presentation();
    call.condition = running != nullptr && running->kind_id == id;
}

void set_container_overlay(script::OperationCall& call)
{
    ui::Presentation* running = ui::running_presentation();
    if (!running)
        return;
    const int32_t overlay = call.ints[0];
    // A value of -1 is stored without the overlay check; any other must pass it, and a refused one
    // leaves the earlier container in place.
    if (overlay == -1 || check_overlay_id(overlay))
        running->container_overlay = overlay;
}

void store_overlay_position(script::OperationCall& call)
{
    // The overlay is operand 1 here, because operand 0 is the register that receives the position.
    ui::Presentation* running = presentation_with_overlay(call, 1);
    if (!running)
        return;
    core::Position* target = get_position_register(call, 0);
    if (!target)
        return;
    const core::Vec3 at = running->get_overlay_position(call.ints[1]);
    // Only the origin is replaced, with w set to 1; the register's rotation stays as it was.
    target->origin = core::Vec4{at.x, at.y, at.z, 1.0f};
}

void set_overlay_render_order(script::OperationCall& call)
{
    ui::Presentation* running = presentation_with_overlay(call, 0);
    const int32_t order = call.ints[1];
    if (!running || order < kLowestRenderOrder || order > kHighestRenderOrder)
        return;
    // Following the pointer directly relies on presentation_with_overlay having accepted this same
    // index above.
    running->get_overlay(call.ints[0])->depth_bias = static_cast<float>(order);
}

void set_overlay_material(script::OperationCall& call)
{
    ui::Presentation* running = presentation_with_overlay(call, 0);
    if (!running)
        return;
    std::optional<core::EngineString> name = checked_text(call, 1);
    if (!name)
        return;
    // Materials are looked up under names with underscores, so a script's "old wood" is sought as
    // "old_wood".
    name->spaces_to_underscores();
    resources::Material* material = resources::resource_manager().get_material(*name);
    if (!material)
        return;
    ui::Widget* widget = running->get_overlay(call.ints[0]);
    for (int32_t slot = 0; slot < ui::Widget::kMeshSlots; ++slot) {
        // Slots without a mesh are passed over, and every mesh that is changed gets the same
        // material pointer.
        if (resources::Mesh* mesh = widget->mesh(slot); mesh && slot != kMaterialKeptSlot)
            mesh->set_material(material);
    }
}

constexpr OperationEntry kPresentationOperationsTable[] = {
    {script::kOpQueuePresentation, queue_presentation_screen},
    {script::kOpSetMenuPresentation, set_menu_presentation},
    {script::kOpSetPresentationDuration, set_presentation_duration},
    {script::kOpPresentationIsActive, presentation_is_active},
    {script::kOpSetContainerOverlay, set_container_overlay},
    {script::kOpStoreOverlayPosition, store_overlay_position},
    {script::kOpSetOverlayRenderOrder, set_overlay_render_order},
    {script::kOpSetOverlayMaterial, set_overlay_material},
};
// The table and the opcode list have to be changed together, or the build stops here.
static_assert(entries_match(kPresentationOperationsTable, kPresentationOpcodes));

}  // namespace

std::span<const OperationEntry> presentation_operations() { return kPresentationOperationsTable; }

}  // namespace zyn::operations
