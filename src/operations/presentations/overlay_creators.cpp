// The overlays a running presentation's scripts create: each operation
// checks its operands, builds the overlay in the presentation's current
// container and stores its id into its destination. Without a running
// presentation, or after a failed check, nothing is built or stored.

#include <memory>
#include <optional>

#include "operations/operation_families.h"
#include "operations/presentations/overlay_operands.h"
#include "resources/files/module_meshes.h"
#include "resources/meshes/mesh.h"
#include "scene/rendering/tableau_rendering.h"
#include "script/interpreter/script_errors.h"
#include "ui/window_stack/presentation.h"

namespace zyn::operations {

namespace {

// A new copy of the module mesh (meshes.txt) of that id, placed as its record says.
std::unique_ptr<resources::Mesh> module_mesh_instance(int32_t id) { return resources::create_module_mesh_instance(id); }

// The running presentation builds; its overlay id goes to the destination.
template <typename Build>
void create(script::OperationCall& call, Build build)
{
    // Tests for a running presentation itself, so operations without operand checks call it
    // directly. The others test beforehand as well, so that their operands are not checked when
    // nothing can be built.
    if (ui::Presentation* running = ui::running_presentation()) {
        // A negative id means that no overlay was made, and the destination keeps its value; 0 is
        // a valid id and is stored.
        const int32_t id = build(*running);
        if (id >= 0)
            call.store_int(id);
    }
}

void add_text_overlay(script::OperationCall& call)
{
    if (!ui::running_presentation())
        return;
    if (std::optional<core::EngineString> text = checked_text(call, 1)) {
        // The lambda holds references to the text and the call, which is fine because create runs
        // it before returning. Operand 2 passes as an unsigned word, so -1 arrives as 0xFFFFFFFF.
        create(call,
               [&](ui::Presentation& p) { return p.add_text_overlay(*text, static_cast<uint32_t>(call.ints[2])); });
    }
}

void add_button_overlay(script::OperationCall& call)
{
    if (!ui::running_presentation())
        return;
    if (std::optional<core::EngineString> text = checked_text(call, 1)) {
        create(call,
               [&](ui::Presentation& p) { return p.add_button_overlay(*text, static_cast<uint32_t>(call.ints[2])); });
    }
}

void add_mesh_overlay(script::OperationCall& call)
{
    // The order matters: the id is checked only while a presentation runs, and the mesh copy is
    // made inside the lambda, after the check has passed.
    if (ui::running_presentation() && script::check_mesh_id(call.ints[1]))
        create(call, [&](ui::Presentation& p) { return p.add_mesh_overlay(module_mesh_instance(call.ints[1])); });
}

void add_image_button_overlay(script::OperationCall& call)
{
    // Both ids must pass before either mesh is made, so a bad second id leaves no half-built
    // button.
    if (!ui::running_presentation() || !script::check_mesh_id(call.ints[1]) || !script::check_mesh_id(call.ints[2]))
        return;
    create(call, [&](ui::Presentation& p) {
        // Each argument is a new copy owned by its pointer, so the same id given twice still
        // yields two separate meshes.
        return p.add_image_button_overlay(module_mesh_instance(call.ints[1]), module_mesh_instance(call.ints[2]));
    });
}

void add_check_box_overlay(script::OperationCall& call)
{
    if (!ui::running_presentation() || !script::check_mesh_id(call.ints[1]) || !script::check_mesh_id(call.ints[2]))
        return;
    create(call, [&](ui::Presentation& p) {
        // As with the image button, two copies are handed over, in the order of operands 1 and 2.
        return p.add_check_box_overlay(module_mesh_instance(call.ints[1]), module_mesh_instance(call.ints[2]));
    });
}

void add_slider_overlay(script::OperationCall& call)
{
    // The two numbers go on as the script gave them, with no check of their range or order here;
    // the same holds for the progress bar and the number box.
    create(call, [&](ui::Presentation& p) { return p.add_slider_overlay(call.ints[1], call.ints[2]); });
}

void add_progress_bar_overlay(script::OperationCall& call)
{
    create(call, [&](ui::Presentation& p) { return p.add_progress_bar_overlay(call.ints[1], call.ints[2]); });
}

void add_combo_button_overlay(script::OperationCall& call)
{
    // Nothing is captured, as the operation has no operands besides its destination.
    create(call, [](ui::Presentation& p) { return p.add_combo_button_overlay(); });
}

void add_simple_text_box_overlay(script::OperationCall& call)
{
    create(call, [](ui::Presentation& p) { return p.add_simple_text_box_overlay(); });
}

void add_text_box_overlay(script::OperationCall& call)
{
    create(call, [](ui::Presentation& p) { return p.add_text_box_overlay(); });
}

// A tableau overlay's mesh: the module mesh's, or (mesh -1) the tableau's own for the key.
bool check_tableau_operands(const script::OperationCall& call)
{
    const int32_t mesh = call.ints[1];
    // Any negative mesh skips the mesh check, not just -1. The tableau id is checked in both
    // cases, even when a module mesh supplies the look.
    return (mesh < 0 || script::check_mesh_id(mesh)) && script::check_tableau_id(call.ints[2]);
}

// Call it only after check_tableau_operands has passed. The key in operand 3 is used only for a
// negative mesh, which must not reach module_mesh_instance. Each call makes a new mesh that the
// caller owns.
std::unique_ptr<resources::Mesh> tableau_look(const script::OperationCall& call)
{
    if (call.ints[1] < 0)
        return scene::create_tableau_mesh(call.ints[2], call.ints[3]);
    return module_mesh_instance(call.ints[1]);
}

void add_tableau_image_button_overlay(script::OperationCall& call)
{
    if (!ui::running_presentation() || !check_tableau_operands(call))
        return;
    create(call, [&](ui::Presentation& p) {
        // The button takes two meshes of the same look, so tableau_look runs twice. The first is
        // made in its own statement because C++ does not fix the order in which arguments are
        // evaluated.
        std::unique_ptr<resources::Mesh> normal = tableau_look(call);
        return p.add_tableau_image_button_overlay(std::move(normal), tableau_look(call));
    });
}

void add_tableau_mesh_overlay(script::OperationCall& call)
{
    if (ui::running_presentation() && check_tableau_operands(call))
        create(call, [&](ui::Presentation& p) { return p.add_tableau_mesh_overlay(tableau_look(call)); });
}

void add_medium_button_overlay(script::OperationCall& call)
{
    if (!ui::running_presentation())
        return;
    // Unlike the text and button overlays, this one and the inventory button take only a text and
    // no further word.
    if (std::optional<core::EngineString> text = checked_text(call, 1))
        create(call, [&](ui::Presentation& p) { return p.add_medium_button_overlay(*text); });
}

void add_inventory_button_overlay(script::OperationCall& call)
{
    if (!ui::running_presentation())
        return;
    if (std::optional<core::EngineString> text = checked_text(call, 1))
        create(call, [&](ui::Presentation& p) { return p.add_inventory_button_overlay(*text); });
}

void add_number_box_overlay(script::OperationCall& call)
{
    create(call, [&](ui::Presentation& p) { return p.add_number_box_overlay(call.ints[1], call.ints[2]); });
}

void add_list_box_overlay(script::OperationCall& call)
{
    create(call, [](ui::Presentation& p) { return p.add_list_box_overlay(); });
}

void add_item_mesh_overlay(script::OperationCall& call)
{
    // The picture triggers of the item get no owner troop from here.
    constexpr int64_t kNoPictureOwner = 0;
    // The presentation gets the item's id rather than a finished mesh, so the id is checked here
    // before it is passed on.
    if (ui::running_presentation() && script::check_item_kind_id(call.ints[1]))
        create(call, [&](ui::Presentation& p) { return p.add_item_mesh_overlay(call.ints[1], kNoPictureOwner); });
}

void add_combo_label_overlay(script::OperationCall& call)
{
    create(call, [](ui::Presentation& p) { return p.add_combo_label_overlay(); });
}

constexpr OperationEntry kOverlayCreatorsTable[] = {
    {script::kOpAddTextOverlay, add_text_overlay},
    {script::kOpAddMeshOverlay, add_mesh_overlay},
    {script::kOpAddButtonOverlay, add_button_overlay},
    {script::kOpAddImageButtonOverlay, add_image_button_overlay},
    {script::kOpAddSliderOverlay, add_slider_overlay},
    {script::kOpAddProgressBarOverlay, add_progress_bar_overlay},
    {script::kOpAddComboButtonOverlay, add_combo_button_overlay},
    {script::kOpAddSimpleTextBoxOverlay, add_simple_text_box_overlay},
    {script::kOpAddCheckBoxOverlay, add_check_box_overlay},
    {script::kOpAddTextBoxOverlay, add_text_box_overlay},
    {script::kOpAddTableauImageButtonOverlay, add_tableau_image_button_overlay},
    {script::kOpAddTableauMeshOverlay, add_tableau_mesh_overlay},
    {script::kOpAddMediumButtonOverlay, add_medium_button_overlay},
    {script::kOpAddInventoryButtonOverlay, add_inventory_button_overlay},
    {script::kOpAddNumberBoxOverlay, add_number_box_overlay},
    {script::kOpAddListBoxOverlay, add_list_box_overlay},
    {script::kOpAddItemMeshOverlay, add_item_mesh_overlay},
    {script::kOpAddComboLabelOverlay, add_combo_label_overlay},
};
// An opcode added to the family's list needs its entry here too, or the build stops.
static_assert(entries_match(kOverlayCreatorsTable, kOverlayCreatorOpcodes));

}  // namespace

// Points at the constant table above, which is never destroyed while the program runs.
std::span<const OperationEntry> overlay_creator_operations() { return kOverlayCreatorsTable; }

}  // namespace zyn::operations
