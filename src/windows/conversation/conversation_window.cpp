/*
 * Builds the conversation window's widgets and steps the dialogue through them. create() makes the
 * board, choice list, talk overlay and partner view, then calls advance() to show the current
 * line; after that, the window's frame update calls advance() for clicks and choices. advance()
 * moves the shared dialogue state, refreshes the texts and has lay_out_choices() fit the buttons
 * to the new sentence. Its return value tells the caller whether the conversation ended or a
 * pending screen should open. The widgets belong to the UI tree and the members merely point into
 * it, so close() must clear them together with the tree.
 */
#include "windows/conversation/conversation_window.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/game.h"
#include "config/game_variables.h"
#include "graphics/graphics_manager.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"

namespace zyn::windows {

namespace {

constexpr uint32_t kConversationWideTextFlags = 256;
constexpr uint32_t kConversationLineTextFlags = 16;
constexpr uint32_t kConversationInfoTextFlags = 4;
constexpr float kConversationLineHeightShare = 0.65f;  // of the button height
constexpr float kConversationCharWidthShare = 0.39f;   // of the line height, per character
constexpr float kConversationLineLimitShare = 23.5f;   // of the button height
constexpr float kConversationLineLimitMargin = 0.02f;
constexpr float kConversationWideTextX = 0.02f;
constexpr float kConversationTextCentre = 0.5f;
constexpr float kConversationTextLift = 0.3f;
constexpr float kConversationButtonX = 0.01f;
// The talk overlay and its parts.
constexpr float kTalkOverlayX = 0.03f;
constexpr float kTalkOverlayY = 0.3f;
constexpr float kTalkOverlayWidth = 0.25f;
constexpr float kTalkOverlayHeight = 0.21f;
constexpr float kTalkBarX = 0.01f;
constexpr float kTalkBarY = 0.04f;
constexpr float kTalkBarWidth = 0.23f;
constexpr float kTalkBarHeight = 0.02f;
constexpr float kTalkPointerX = 0.1f;
constexpr float kTalkPointerSize = 0.03f;
constexpr float kTalkLineX = 0.01f;
constexpr float kTalkFirstLineY = 0.172f;
constexpr float kTalkLineStep = 0.03f;
constexpr float kTalkLineWidth = 0.23f;
constexpr float kTalkLineHeight = 0.03f;
constexpr float kTalkLineScale = 0.021f;
constexpr float kTalkNotesX = 0.01f;
constexpr float kTalkNotesY = 0.001f;
constexpr float kTalkNotesWidth = 0.22f;
constexpr float kTalkNotesHeight = 0.02f;
constexpr float kTalkNotesScale = 0.014f;
// The partner's live view.
constexpr float kPartnerViewX = 0.008f;
constexpr float kPartnerViewY = 0.29f;
constexpr float kPartnerViewWidth = 0.291f;
constexpr float kPartnerViewHeight = 0.453f;
constexpr float kPartnerViewAdjustedX = 0.5f;
constexpr float kPartnerViewAdjustedShift = 0.492f;
constexpr float kUiHeight = 0.75f;
constexpr const char* kPartnerViewImage = "0";  // the troop image name that asks for the live view

// A key that is not set reads as 0, so code that divides or loops on such a value has to allow for
// zero.
float layout_value(const char* key) { return config::get_game_variable_float(key, 0.0f); }

// The widget starts with no size or place of its own; the layout values under the prefix supply
// both.
ui::Widget& plain_widget_from_layout(ui::WidgetContainer& parent, const char* prefix)
{
    ui::Widget& widget = ui::create_plain_widget_at(parent, core::EngineString(), 0.0f, 0.0f, 0.0f, 0.0f);
    ui::apply_widget_layout(widget, core::EngineString(prefix));
    return widget;
}

// Gives the caller its own copy to hand to a widget, leaving the resource manager's mesh alone.
// The result is null when the mesh is not found, and the callers then go without a background.
std::unique_ptr<resources::Mesh> mesh_copy(const char* name)
{
    resources::Mesh* mesh = resources::resource_manager().get_mesh(core::EngineString(name));
    return mesh ? mesh->create_copy() : nullptr;
}

// "<name>:" of the troop that says the line; empty for no troop.
core::EngineString speaker_label(int32_t troop)
{
    const campaign::Game* game = campaign::game();
    const script::Troop* speaker = game ? game->find_troop(troop) : nullptr;
    return speaker ? core::EngineString::format("%s:", speaker->get_name().c_str()) : core::EngineString();
}

float screen_aspect()
{
    const graphics::ScreenState& screen = graphics::graphics_manager().screen;
    // Falls back to 4:3 while the screen has no height, which also avoids a division by zero.
    return screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height) : 4.0f / 3.0f;
}

}  // namespace

// Resetting the manager drops the widget tree, so the pointers into it are nulled at the same
// time; advance() and the camera test several of them before use. troop_to_refresh is left alone,
// because it has to outlive a visit to the trade window.
void ConversationWindow::close()
{
    ui::ui_manager().reset();
    root = nullptr;
    board = nullptr;
    partner_text = utterer_name = continue_hint = nullptr;
    choices = nullptr;
    choices_panel = nullptr;
    choice_buttons.clear();
    scene_view = nullptr;
    partner_image = nullptr;
    talk_overlay = nullptr;
    relation_bar = relation_pointer = notes_hint = nullptr;
    info_lines.fill(nullptr);
}

// Runs on the first opening and again on each return from another window, so it rebuilds the
// widgets but leaves the dialogue where it was. The choice list and its buttons must exist before
// advance(), which hides and fills them.
void ConversationWindow::create()
{
    ui::ui_manager().reset();
    pending_result = kConversationNoResult;
    root = &ui::create_screen_root(core::EngineString(kRootName), false);
    if (std::unique_ptr<resources::Mesh> background = mesh_copy("conversation_window"))
        root->set_mesh_fitted_to_widget(0, std::move(background));

    auto board_container = std::make_unique<ui::WidgetContainer>(core::EngineString("board"));
    ui::apply_widget_layout(*board_container, core::EngineString("conv_bo_board"));
    board = static_cast<ui::WidgetContainer*>(&root->add_child(std::move(board_container)));
    partner_text = &plain_widget_from_layout(*board, "conv_t_partner");
    utterer_name = &plain_widget_from_layout(*board, "conv_t_utterer_name");

    const float row_step = layout_value("conv_sentence_y_a");
    const float min_y = layout_value("conv_choices_min_y");
    auto choices_container = std::make_unique<ui::WidgetContainer>(core::EngineString("choices"));
    ui::apply_widget_layout(*choices_container, core::EngineString("conv_bo_choices"));
    // The list grows downwards from its top, so its lower edge is negative. It starts with room
    // for every button, or the layout's minimum if that is larger, and lay_out_choices() later
    // fits it to the real rows.
    choices_container->set_extent_min(
        core::Vec2(0.0f, -std::max(min_y, static_cast<float>(kChoiceButtons) * row_step)));
    // Taken before the container is moved into the panel. The move passes on ownership but leaves
    // the object at the same address, so the reference still holds for the choices member.
    ui::WidgetContainer& choices_ref = *choices_container;
    ui::ScrollBar& bar = ui::create_scroll_bar(*root, core::EngineString("conv_sc_choices"));
    choices_panel = static_cast<ui::ScrollPanel*>(&root->add_child(
        ui::create_scroll_panel(std::move(choices_container), core::EngineString("conv_s_choices"), &bar)));
    choices = &choices_ref;

    continue_hint = &plain_widget_from_layout(*root, "conv_t_press_mouse");
    continue_hint->set_text(ui::text_by_key(core::EngineString("ui_press_left_mouse_button_to_continue")));
    create_talk_overlay();

    const float x = layout_value("conv_sentence_x");
    const float size = layout_value("conv_sentence_size_y");
    const float ratio = layout_value("conv_sentence_width_ratio");
    const float mesh_height = layout_value("conv_sentence_button_height");
    choice_buttons.clear();
    choice_buttons.reserve(kChoiceButtons);
    for (int32_t i = 0; i < kChoiceButtons; ++i) {
        // The buttons are made once and reused for every sentence. Text and position here are
        // placeholders that lay_out_choices() replaces when it shows a button.
        ui::ImageButton& button = ui::create_dialog_button(*choices, core::EngineString("hello"), x,
                                                           -static_cast<float>(i) * row_step, size, ratio, mesh_height);
        button.hide();
        choice_buttons.push_back(&button);
    }
    create_partner_view();

    // A count of 1 left from an earlier visit would make advance() select that choice. With 0 and
    // no click, it leaves the dialogue alone and just shows the current line, which is what a
    // return from another window needs.
    choice_count = 0;
    advance(kConversationNoResult);

    // Set before the trade window opened. All live agents of that troop are refreshed, as several
    // may share it, and the reset to -1 keeps later openings from repeating the work; it happens
    // even without a mission.
    if (troop_to_refresh >= 0) {
        if (mission::Mission* m = mission::mission()) {
            for (int32_t id = m->agent_pool.first_live_index(); id < m->agent_pool.count_in_use();
                 m->agent_pool.next_live_index(id)) {
                if (m->get_agent(id).troop == troop_to_refresh)
                    m->get_agent(id).refresh_equipment();
            }
        }
        troop_to_refresh = -1;
    }
}

// Builds the overlay hidden; update_talk_overlay() decides each frame whether it shows. The
// container joins the root before its parts are made, because they are created through the
// talk_overlay pointer.
void ConversationWindow::create_talk_overlay()
{
    auto overlay = std::make_unique<ui::WidgetContainer>(core::EngineString("talk_overlay"));
    overlay->set_position(core::Vec2(kTalkOverlayX, kTalkOverlayY));
    overlay->set_extent(core::Vec2(kTalkOverlayWidth, kTalkOverlayHeight));
    if (std::unique_ptr<resources::Mesh> frame = mesh_copy("message_window"))
        overlay->set_mesh_fitted_to_widget(0, std::move(frame));
    overlay->hide();
    talk_overlay = static_cast<ui::WidgetContainer*>(&root->add_child(std::move(overlay)));
    relation_bar = &ui::create_image_widget(*talk_overlay, core::EngineString("relation_bar"),
                                            core::EngineString("talk_relation_bar"), kTalkBarX, kTalkBarY,
                                            kTalkBarWidth, kTalkBarHeight);
    relation_pointer = &ui::create_image_widget(*talk_overlay, core::EngineString("relation_pointer"),
                                                core::EngineString("talk_reln_pointer"), kTalkPointerX, kTalkBarY,
                                                kTalkPointerSize, kTalkPointerSize);
    for (int32_t i = 0; i < kInfoLines; ++i) {
        ui::Widget& line = ui::create_plain_widget_at(*talk_overlay, core::EngineString(), kTalkLineX,
                                                      kTalkFirstLineY - kTalkLineStep * static_cast<float>(i),
                                                      kTalkLineWidth, kTalkLineHeight);
        line.set_text_flags(kConversationInfoTextFlags);
        line.set_text_scale(core::Vec2(kTalkLineScale, kTalkLineScale));
        info_lines[static_cast<size_t>(i)] = &line;
    }
    notes_hint = &ui::create_plain_widget_at(*talk_overlay,
                                             ui::text_by_key(core::EngineString("ui_click_to_view_notes")), kTalkNotesX,
                                             kTalkNotesY, kTalkNotesWidth, kTalkNotesHeight);
    notes_hint->set_text_scale(core::Vec2(kTalkNotesScale, kTalkNotesScale));
    if (campaign::Game* game = campaign::game())
        game->dialogue_flag = 1;
}

// Chooses between two ways to show the partner: a live view of the mission's scene when the
// troop's image name is "0", or a still picture whose mesh has that name. Without a partner
// neither is made, and scene_view and partner_image stay null for the frame code to test.
void ConversationWindow::create_partner_view()
{
    const campaign::Game* game = campaign::game();
    const script::Troop* partner = game ? game->find_troop(campaign::dialogue_state().partner_troop) : nullptr;
    mission::Mission* m = mission::mission();
    if (partner && partner->third_name == kPartnerViewImage && m && m->scene) {
        auto view = std::make_unique<ui::SceneViewWidget>();
        // The view borrows the scene, which the mission goes on owning.
        view->scene = m->scene.get();
        float x = kPartnerViewX;
        float width = kPartnerViewWidth;
        if (ui::ui_manager().is_aspect_adjusted()) {
            // Keeps the view's shape and its distance from the centre on wide screens. At
            // 1920x1080 a is 1.333, so the width becomes 0.218 and x becomes 0.131; at 4:3 a is 1,
            // which gives the plain values 0.291 and 0.008. Narrower screens are held at 1 as
            // well.
            const float a = std::max(1.0f, screen_aspect() * kUiHeight);
            width = kPartnerViewWidth / a;
            x = kPartnerViewAdjustedX - kPartnerViewAdjustedShift / a;
        }
        view->set_position(core::Vec2(x, kPartnerViewY));
        view->set_extent(core::Vec2(width, kPartnerViewHeight));
        scene_view = static_cast<ui::SceneViewWidget*>(&root->add_child(std::move(view)));
        // A blend of 0 places the camera straight on its target, so the view does not open with a
        // sweep from an old frame. The zero time step keeps the blend at 0 for this call.
        camera_blend = 0.0f;
        update_camera(0.0f);
        return;
    }
    // A partner meant for the live view shows nothing without a mission's scene.
    if (!partner || partner->third_name == kPartnerViewImage)
        return;
    const core::EngineString& mesh = partner->third_name;
    partner_image = &ui::create_image_widget(*root, core::EngineString("conversation_mesh"), mesh, 0.0f, 0.0f, 0.0f,
                                             0.0f);
    ui::apply_widget_layout(*partner_image, core::EngineString("conversation_mesh"));
}

// Moves the dialogue by one step and returns what the step led to. A sole choice is selected
// whatever the argument, and its text then appears as the current line with no result yet; the
// next click carries on to the partner's answer. With several choices the picked one is selected
// and answered in the same call. Other arguments change nothing and only redraw the line.
int32_t ConversationWindow::advance(int32_t choice)
{
    campaign::DialogueState& dialogue = campaign::dialogue_state();
    int32_t result = kConversationNoResult;
    if (choice_count == 1) {
        dialogue.select(0);
    } else if ((choice_count == 0 && choice == kConversationClick) || (choice_count > 1 && choice >= 0)) {
        if (choice_count > 1)
            dialogue.select(choice);
        const campaign::Game* game = campaign::game();
        // The token and the pending screen are read before continue_partner() moves the dialogue
        // on from the sentence they belong to.
        if (dialogue.current_token == campaign::kConversationEndToken)
            result = kConversationEnded;
        else
            result = game && !game->screen_stack.empty() ? game->screen_stack.back().kind : 0;
        dialogue.continue_partner();
    }
    speaker_troop = dialogue.speaker_troop();
    if (utterer_name)
        utterer_name->set_text(speaker_label(speaker_troop));
    if (partner_text)
        partner_text->set_text(dialogue.current_text());
    // All buttons are hidden first because the new sentence may have fewer choices than the last,
    // and lay_out_choices() shows just those it needs.
    for (ui::ImageButton* button : choice_buttons)
        button->hide();
    // Collected after the dialogue has moved, since the choices depend on the sentence now
    // reached. The new count also decides how the next click or button press is read.
    choice_count = dialogue.collect_player_choices();
    lay_out_choices();
    return result;
}

// Sizes and places one button per choice, then fits the scroll area to them. It relies on
// choice_count matching the choices last collected by the dialogue.
void ConversationWindow::lay_out_choices()
{
    campaign::DialogueState& dialogue = campaign::dialogue_state();
    if (continue_hint) {
        // The hint goes with the cases where update() accepts a click anywhere: no choice or a
        // single one.
        if (choice_count <= 1)
            continue_hint->show();
        else
            continue_hint->hide();
    }
    const float row_step = layout_value("conv_sentence_y_a");
    const float x = layout_value("conv_sentence_x");
    const float text_x = layout_value("conv_sentence_text_x");
    const float ratio = layout_value("conv_sentence_width_ratio");
    const float size = layout_value("conv_sentence_size_y");
    float y = 0.0f;
    // A single choice gets no button, as a click selects it. Choices beyond the number of buttons
    // are not shown.
    const int32_t shown = choice_count > 1 ? std::min(choice_count, kChoiceButtons) : 0;
    for (int32_t k = 0; k < shown; ++k) {
        ui::ImageButton& button = *choice_buttons[static_cast<size_t>(k)];
        button.show();
        const core::EngineString text = dialogue.choice_text(k);
        button.set_text(text);
        const float line = kConversationLineHeightShare * size;
        // The width is estimated from the number of characters rather than bytes, so accented or
        // non-Latin text is not taken as longer than it is.
        float estimated = static_cast<float>(text.count_utf8_chars()) * line * kConversationCharWidthShare;
        const float limit = kConversationLineLimitShare * size - kConversationLineLimitMargin;
        const campaign::DialogueChoice* said = dialogue.choice(k);
        const bool wide = said && (said->flags & campaign::kSentenceWideLine) != 0;
        float height = size;
        // The test for a positive limit keeps the loop below from running forever: with an unset
        // button size the limit would be -0.02, and subtracting it would only make the estimate
        // grow.
        if (estimated > limit && wide && limit > 0.0f) {
            button.set_text_flags(kConversationWideTextFlags);
            // Adds one line of height for each limit's worth of text beyond the first. With a
            // button height of 0.04, 100 characters come to 1.014 against a limit of 0.92, so one
            // pass raises the height to 0.066 and leaves 0.094.
            while (estimated > limit) {
                height += line;
                estimated -= limit;
            }
            button.set_text_offset(core::Vec2(kConversationWideTextX, height - line));
        } else {
            button.set_text_flags(kConversationLineTextFlags);
            button.set_text_offset(core::Vec2(x, kConversationTextCentre * size - kConversationTextLift * line));
        }
        button.set_extent(core::Vec2(size * ratio, height));
        button.set_extent_min(core::Vec2(text_x, 0.0f));
        button.set_text_scale(core::Vec2(line, line));
        // Stepped before the button is placed, so the first row sits one step below the top and y
        // ends as the full depth of the rows, which the scroll area uses below.
        y += row_step;
        button.set_position(core::Vec2(kConversationButtonX, -y));
    }
    if (choices && choices_panel) {
        choices->set_extent_min(core::Vec2(0.0f, -std::max(layout_value("conv_choices_min_y"), y)));
        if (ui::ScrollBar* bar = choices_panel->bars[1]) {
            // The value is written directly into the bar, so the event is raised by hand to
            // announce the change. This puts the list at the same end for each new sentence,
            // wherever the player had scrolled before.
            bar->float_value = bar->float_max;
            bar->raise_event(ui::kEventActivated);
        }
        // Comes after the new extent is set, because the bars have to reflect the list's present
        // depth.
        choices_panel->update_scroll_bars();
    }
}

}  // namespace zyn::windows
