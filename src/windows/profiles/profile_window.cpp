/*
 * Shows the stored profiles in a combo box and turns clicks and dialog answers into changes of the
 * profile set or a move to another window. create() builds the widgets from the set, and update()
 * polls them each frame. The name and delete dialogs work through members: the window hands out
 * pointers to its answer fields, and a later update() finds the first-button answer there and
 * calls act_on_name() or act_on_delete(). The combo box and the profile set share one numbering,
 * so both have to change together.
 */
#include "windows/profiles/profile_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/context/network_mode.h"
#include "network/profiles/player_profile.h"
#include "network/profiles/profiles_file.h"
#include "resources/materials/tableau_material.h"
#include "resources/meshes/mesh.h"
#include "script/records/presentation_kind.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/face/face_generator_window.h"
#include "windows/loading/game_starting_window.h"
#include "windows/profiles/profile_rules.h"
#include "windows/start/escape_menu_window.h"

namespace zyn::windows {

namespace {

constexpr int32_t kProfileRootMeshSlot = 0;
constexpr uint32_t kInvalidNameColor = 0xffffffffu;
constexpr int32_t kProfileSkinChoicesMin = 2;
const char* const kProfileInitialName = "New_Player";

core::EngineString profile_text(const char* key) { return ui::text_by_key(core::EngineString(key)); }

core::EngineString profile_name_of(const char* name) { return core::EngineString(name); }

// A null button counts as not clicked, so update() can ask about the campaign button even when
// create() did not make it.
bool profile_clicked(ui::Widget* button) { return button != nullptr && button->take_event(ui::kEventActivated); }

ui::Widget& profile_image_button(ui::ScreenRoot& root, const char* name, const char* text)
{
    return ui::create_image_button(root, profile_name_of(name), core::EngineString(text), -1.0f, -1.0f, 0.0f);
}

ui::Widget& profile_text_button(ui::ScreenRoot& root, const char* name, const char* text)
{
    return ui::create_medium_text_button(root, profile_name_of(name), core::EngineString(text), -1.0f, -1.0f, 0.0f);
}

// The dialog's list: the skins by number with more skins for profiles (at
// least two), else male and female.
std::vector<core::EngineString> gender_items()
{
    std::vector<core::EngineString> items;
    const auto& face = config::settings::face_generator;
    if (face.bMoreSkinsSupportForMultiplayerProfile) {
        // A setting of 0 or 1 still yields str_skin_0 and str_skin_1; a setting of 3 adds
        // str_skin_2.
        const int32_t count = std::max(kProfileSkinChoicesMin, face.iNumSkinsForMultiplayerProfile);
        for (int32_t i = 0; i < count; ++i)
            items.push_back(profile_text(("str_skin_" + std::to_string(i)).c_str()));
        return items;
    }
    items.push_back(profile_text("ui_male"));
    items.push_back(profile_text("ui_female"));
    return items;
}

}  // namespace

// Only clears the pointers and frees nothing. Both callers reset the UI manager just before, so
// the old widgets must not be reached through these members afterwards.
void ProfileWindow::forget_widgets()
{
    root = nullptr;
    exit_button = create_button = join_button = host_button = join_campaign_button = nullptr;
    edit_button = delete_button = nullptr;
    profiles_combo = nullptr;
    choose_label = multiplayer_label = character_image = nullptr;
}

void ProfileWindow::close()
{
    ui::ui_manager().reset();
    forget_widgets();
}

void ProfileWindow::create()
{
    // Answers left from an earlier opening are dropped, so update() cannot act on them.
    create_answer = edit_answer = delete_answer = kNoAnswer;
    ui::ui_manager().reset();
    forget_widgets();
    root = &ui::create_screen_root(core::EngineString(kRootName), false);
    root->set_mesh(kProfileRootMeshSlot, ui::copy_ui_mesh(core::EngineString("mp_ui_profile")));
    exit_button = &profile_image_button(*root, "exit_button", "ui_back");
    create_button = &profile_text_button(*root, "create_button", "ui_create");
    edit_button = &profile_text_button(*root, "edit_button", "ui_edit");
    delete_button = &profile_text_button(*root, "delete_button", "ui_delete");
    join_button = &profile_image_button(*root, "join_button", "ui_join_game");
    host_button = &profile_image_button(*root, "host_button", "ui_host_game");
    choose_label = &ui::create_text_widget(*root, profile_name_of("text_choose_profile"),
                                           core::EngineString("ui_choose_profile"), -1.0f, -1.0f, 0.0f);
    multiplayer_label = &ui::create_text_widget(*root, profile_name_of("text_multiplayer"),
                                                core::EngineString("ui_multiplayer"), -1.0f, -1.0f, 0.0f);
    profiles_combo = &ui::create_combo_box(*root, profile_name_of("profiles_combo"), -1.0f, -1.0f, 0.0f);
    // Items are added in the order of the set, which makes a combo index a profile index. update()
    // and act_on_delete() rely on that when they use the combo's value directly.
    const network::ProfileSet& set = network::player_profiles();
    for (const network::PlayerProfile& profile : set.profiles)
        profiles_combo->add_item(profile.name);
    // A selection of -1 means no profile, and the combo's value is then left alone.
    if (set.selected_profile >= 0)
        profiles_combo->set_int_value(set.selected_profile);
    // Made before the call below, so that the button is switched on or off along with the others.
    if (config::settings::general.bHasMultiplayerCampaign)
        join_campaign_button = &profile_image_button(*root, "join_campaign_button", "ui_join_campaign");
    enable_profile_buttons(!set.profiles.empty());
    // This has to come after enable_profile_buttons(), which would switch the host button on
    // again. A negative id means the module has no admin panel presentation, and hosting is then
    // off even with profiles present.
    if (script::builtin_presentation_id(script::kPrsntGameMultiplayerAdminPanel) < 0)
        host_button->disable();
    rebuild_preview();
}

// Covers the buttons that are only useful with a profile to act on. Creating a profile and going
// back stay available with an empty list.
void ProfileWindow::enable_profile_buttons(bool enabled)
{
    for (ui::Widget* button : {join_button, host_button, delete_button, edit_button, join_campaign_button}) {
        if (button == nullptr)
            continue;
        if (enabled)
            button->enable();
        else
            button->disable();
    }
}

void ProfileWindow::rebuild_preview()
{
    // The old picture is taken out of the root first; otherwise each change of selection would add
    // another one on top.
    if (character_image != nullptr && root != nullptr)
        (void)root->remove_child(character_image, true);
    character_image = nullptr;
    const network::ProfileSet& set = network::player_profiles();
    const int32_t tableau = resources::engine_tableau_material(resources::EngineTableau::profile_window);
    const network::PlayerProfile* selected = network::player_profiles().selected();
    // Without a selected profile or a tableau material the picture stays null, which the next call
    // accepts as nothing to remove.
    if (!root || selected == nullptr || tableau < 0)
        return;
    // The tableau's object names the gender and the profile: gender + 2 x the selected index.
    const int32_t object = selected->gender + 2 * set.selected_profile;
    character_image = &ui::create_tableau_widget(*root, profile_name_of("character_image"), tableau, object, -1.0f,
                                                 -1.0f, 0.0f, 0.0f);
}

// Opens the message window to ask for a name and a gender. The answer pointer is create_answer or
// edit_answer, and which of them gets set later tells act_on_name() what was asked. The box keeps
// pointers to it, entered_name and chosen_gender after this call returns, so they have to be
// members and not locals. Without a message window nothing opens and the old answer stays as it
// was.
void ProfileWindow::open_name_dialog(const char* title, const core::EngineString& initial, int32_t* answer)
{
    MessageWindow* message = stacked_message_window();
    if (message == nullptr)
        return;
    *answer = kNoAnswer;
    message->setup_text_and_choice(profile_text(title), profile_text("ui_enter_username"), profile_text("ui_ok"),
                                   profile_text("ui_cancel"), initial, profile_text("ui_gender"), gender_items(),
                                   answer, &entered_name, &chosen_gender);
    ui::window_stack().switch_to(ui::WindowId::message);
}

// Sets the network mode before the switch, so it is in place when the next window opens. The
// profiles file is written here because a choice in the combo box has only changed the set in
// memory; a failed write does not stop the move. The next window gets this one as its next_window,
// which gives it the way back.
void ProfileWindow::leave_for(int32_t network_mode, ui::WindowId window)
{
    core::game_context().network_mode = static_cast<core::NetworkMode>(network_mode);
    (void)network::write_profiles_file();
    if (ui::GameWindow* next = ui::window_stack().window(window))
        next->next_window = ui::window_slot(ui::WindowId::profile);
    ui::window_stack().switch_to(window);
}

void ProfileWindow::act_on_delete()
{
    network::ProfileSet& set = network::player_profiles();
    // The index is read once, before anything shrinks, and the same index is then removed from the
    // set and from the combo box to keep them in step.
    const int32_t index = profiles_combo->get_int_value();
    delete_profile(set, index);
    (void)network::write_profiles_file();
    if (index >= 0)
        profiles_combo->remove_item(index);
    // delete_profile() has already settled the new selection, so the combo box follows the set and
    // not the other way round.
    if (set.selected_profile >= 0)
        profiles_combo->set_int_value(set.selected_profile);
    if (set.profiles.empty())
        enable_profile_buttons(false);
    rebuild_preview();
    // Without this reset the next update() would see the same answer and delete another profile.
    delete_answer = kNoAnswer;
}

void ProfileWindow::act_on_name()
{
    // This must be read before the line below clears both answers, as they are the only record of
    // which dialog was open.
    const bool editing = create_answer != kFirstButton;
    // Cleared before the name is checked, so a blank or refused name ends the request instead of
    // being judged again every frame.
    create_answer = edit_answer = kNoAnswer;
    const ProfileNameCheck check = check_profile_name(entered_name);
    if (check == ProfileNameCheck::blank)
        return;
    if (check == ProfileNameCheck::refused) {
        ui::ui_manager().display_message(profile_text("ui_invalid_username"), kInvalidNameColor);
        return;
    }
    // A new profile starts from the face of the campaign's troop of its gender.
    resources::FaceKey troop_face;
    // The gender doubles as the troop number: gender 1 takes the first face key of troop 1. If
    // there is no such troop the key stays at its default, and when editing it goes unused.
    if (const script::Troop* troop = script::find_troop(chosen_gender))
        troop_face = resources::FaceKey(troop->face_key_1);
    const ProfileFaceMode face_mode = apply_profile_name(network::player_profiles(), entered_name, chosen_gender,
                                                         editing, troop_face);
    ui::WindowStack& stack = ui::window_stack();
    // The face generator gets its orders before the switch: the mode tells a new profile from an
    // edited one, and the subject is the gender plus one, so gender 0 is passed as 1.
    if (ui::GameWindow* face = stack.window(ui::WindowId::face_generator)) {
        face->mode = static_cast<int32_t>(face_mode);
        face->subject = chosen_gender + 1;
        face->next_window = ui::window_slot(ui::WindowId::profile);
    }
    stack.switch_to(ui::WindowId::face_generator);
}

// Handles at most one thing per call, since each branch returns after acting. Clicks come before
// dialog answers, so an answer waits for a frame without one of the clicks tested above it.
void ProfileWindow::update(float seconds)
{
    (void)seconds;
    // After close() the widget pointers are null, and the combo box below is used without a check
    // of its own.
    if (!root)
        return;
    network::ProfileSet& set = network::player_profiles();
    if (profiles_combo->take_event(ui::kEventActivated)) {
        // Changes the set in memory only; the file is written by a deletion, by leave_for() or on
        // joining the campaign.
        set.selected_profile = profiles_combo->get_int_value();
        rebuild_preview();
        return;
    }
    if (profile_clicked(create_button)) {
        open_name_dialog("ui_new_profile", core::EngineString(kProfileInitialName), &create_answer);
        return;
    }
    if (profile_clicked(edit_button)) {
        if (const network::PlayerProfile* selected = set.selected()) {
            // The dialog works on chosen_gender through a pointer, so the profile's own gender is
            // put there first. Creating a profile leaves the last value used.
            chosen_gender = selected->gender;
            open_name_dialog("ui_edit_profile", selected->name, &edit_answer);
        }
        return;
    }
    if (profile_clicked(delete_button)) {
        if (MessageWindow* message = stacked_message_window()) {
            // An old answer must be gone before the question opens, or it would count as a yes to
            // this one.
            delete_answer = kNoAnswer;
            message->setup_yes_no(profile_text("ui_confirmation"), profile_text("ui_yes"), profile_text("ui_no"),
                                  &delete_answer);
            ui::window_stack().switch_to(ui::WindowId::message);
        }
        return;
    }
    if (profile_clicked(join_button)) {
        leave_for(static_cast<int32_t>(core::NetworkMode::client), ui::WindowId::multiplayer_client);
        return;
    }
    if (profile_clicked(host_button)) {
        leave_for(static_cast<int32_t>(core::NetworkMode::hosted_server), ui::WindowId::multiplayer_server);
        return;
    }
    if (profile_clicked(exit_button)) {
        ui::window_stack().reset_windows();
        if (campaign::game() != nullptr)
            campaign::game_holder().destroy_game();
        leave_to_start();
        return;
    }
    if (delete_answer == kFirstButton) {
        act_on_delete();
        return;
    }
    if (create_answer == kFirstButton || edit_answer == kFirstButton) {
        act_on_name();
        return;
    }
    // The campaign has its own starting window, so this does not go through leave_for() and has to
    // write the profiles file itself.
    if (profile_clicked(join_campaign_button)) {
        (void)network::write_profiles_file();
        GameStartingWindow::open(GameStartMode::multiplayer_campaign, 0, ui::window_slot(ui::WindowId::profile));
    }
}

}  // namespace zyn::windows
