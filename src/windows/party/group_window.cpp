/*
 * Runs the small panel that assigns one troop to a group. create makes an empty box,
 * setup_for_troop fills it with the list and buttons, update polls them every frame, and resume
 * rereads the names when the window comes back. The child pointers double as a "filled" flag:
 * while group_list is null, update and resume return at once. A pick is detected by comparing the
 * list's value with shown_value, and is written straight into the troop's record.
 */
#include "windows/party/group_window.h"

#include <algorithm>
#include <memory>

#include "campaign/game.h"
#include "resources/meshes/mesh.h"
#include "script/records/troop.h"
#include "ui/ui_flags.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/manager/ui_manager.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/dialog_box.h"
#include "windows/dialogs/message_window.h"
#include "windows/party/party_layout.h"
#include "windows/party/party_rules.h"

namespace zyn::windows {

namespace {

const core::Vec2 kGroupBoxPosition(0.3f, 0.25f);
const core::Vec2 kGroupBoxExtent(0.375f, 0.33f);
const core::Vec2 kGroupListPosition(0.036f, 0.02f);
constexpr float kGroupListScale = 0.5f;
constexpr int32_t kGroupBoxMeshSlot = 0;
constexpr int32_t kGroupLast = campaign::kGroupNameCount - 1;

// List entry k shows group 8 - k.
int32_t group_of_entry(int32_t entry) { return kGroupLast - entry; }

}  // namespace

GroupWindow::~GroupWindow() { close_dialog_box(&root); }

void GroupWindow::create()
{
    // Any box from an earlier create is closed first, so root refers to one box at a time.
    close_dialog_box(&root);
    auto box = std::make_unique<DialogBox>(core::EngineString(kRootName), &root);
    box->set_position(kGroupBoxPosition);
    box->set_extent(kGroupBoxExtent);
    box->set_mesh_fitted_to_widget(kGroupBoxMeshSlot, ui::copy_ui_mesh(core::EngineString("message_window")));
    // The raw pointer has to be taken before the move below, which hands the box over to the UI
    // manager.
    root = box.get();
    ui::ui_manager().add_top_level(std::move(box));
    // These pointed into the previous box. Null keeps update and resume idle until setup_for_troop
    // has filled the new one.
    group_list = nullptr;
    information = nullptr;
    rename_button = close_button = nullptr;
}

void GroupWindow::close()
{
    close_dialog_box(&root);
    group_list = nullptr;
    information = nullptr;
    rename_button = close_button = nullptr;
}

void GroupWindow::setup_for_troop(int32_t troop_id)
{
    const campaign::Game* game = campaign::game();
    // Without a box from create there is nothing to fill, so the call has no effect.
    if (!root || !game)
        return;
    group_list = &ui::create_list_box(*root, core::EngineString(), kGroupListPosition.x, kGroupListPosition.y,
                                      kGroupListScale);
    troop = troop_id;
    const script::Troop* record = script::find_troop(troop);
    // A missing record counts as group 0, and an out-of-range class is clamped so that it can
    // index group_names.
    group = std::clamp(record ? record->troop_class : 0, 0, kGroupLast);
    group_name = game->group_names[static_cast<size_t>(group)];
    // Added from the last group to the first, which is the order group_of_entry assumes.
    for (int32_t g = kGroupLast; g >= 0; --g)
        group_list->add_item(game->group_names[static_cast<size_t>(g)]);
    // Group 2 is entry 8 - 2 = 6. Storing it in shown_value as well keeps the next update from
    // taking this first value for a pick by the player.
    shown_value = kGroupLast - group;
    group_list->set_int_value(shown_value);
    rename_button = &party_button(*root, PartyButtonKind::medium, party_text("ui_group_rename"), "party_b_rename");
    close_button = &party_button(*root, PartyButtonKind::short_button, party_text("ui_group_close"), "party_b_close");
    information = &party_text_widget(*root, "party_b_group_information", core::EngineString());
    // Has to follow the creation of the information widget, since refresh_information returns
    // early while that is null.
    refresh_information();
}

void GroupWindow::refresh_information()
{
    const campaign::Game* game = campaign::game();
    const script::Troop* record = script::find_troop(troop);
    if (!information || !group_list || !game)
        return;
    // The group comes from the list and not from the troop's record, so update may call this
    // before it stores the new class. A list value of -1 would give group 9 and is clamped to 8.
    const int32_t shown = std::clamp(group_of_entry(group_list->get_int_value()), 0, kGroupLast);
    information->set_text(party_format("ui_party_b_group_information", "%s is in %s.",
                                       record ? record->get_name().c_str() : "",
                                       game->group_names[static_cast<size_t>(shown)].c_str()));
}

void GroupWindow::update(float seconds)
{
    (void)seconds;
    campaign::Game* game = campaign::game();
    if (!group_list || !game)
        return;
    const int32_t value = group_list->get_int_value();
    // A negative value is passed over: entry -1 would map to group 9, one past the last name.
    if (value != shown_value && value >= 0) {
        refresh_information();
        group = group_of_entry(value);
        if (script::Troop* record = script::find_troop(troop))
            record->troop_class = group;
        group_name = game->group_names[static_cast<size_t>(group)];
        shown_value = value;
    }
    if (party_clicked(rename_button)) {
        if (auto* message = dynamic_cast<MessageWindow*>(ui::window_stack().window(ui::WindowId::message))) {
            // The question gets the address of the live name in the game, while group_name is only
            // this window's copy. resume copies the names back into the list and group_name.
            message->setup_text_question(party_text("ui_enter_new_name"), party_text("ui_ok"), party_text("ui_cancel"),
                                         group_name, &game->group_names[static_cast<size_t>(group)], nullptr);
            ui::window_stack().switch_to(ui::WindowId::message);
        }
        // Once the message window is asked for, a click on Close is not looked at in this call.
        return;
    }
    if (party_clicked(close_button))
        ui::window_stack().pop();
}

void GroupWindow::resume()
{
    const campaign::Game* game = campaign::game();
    if (!game || !group_list)
        return;
    // The texts are replaced in place, so the entries keep their order and shown_value still fits.
    for (int32_t i = 0; i < campaign::kGroupNameCount; ++i)
        group_list->set_item_text(i, game->group_names[static_cast<size_t>(group_of_entry(i))]);
    group_name = game->group_names[static_cast<size_t>(group)];
}

}  // namespace zyn::windows
