#pragma once
// ConversationWindow (WindowId::conversation, root "conversation"): shows
// the conversation the dialogue engine runs: who speaks, the current line,
// the player's answers as buttons (a click continues when there is one
// answer or none), the partner as a live view of the mission's scene or as
// a still image, and the talk overlay with the partner's relation bar and
// five information lines. It passes each choice to the engine and ends when
// the conversation reaches token 6 or a sentence's consequences ask for
// another window (trade, party, character, notes), which it opens with
// itself to return to. While it runs in a mission it keeps the mission
// running, holds the partner still facing the player and points its own
// camera at whoever speaks (conversation_camera.cpp).
//
// Files: conversation_window.cpp (widgets, advancing the conversation),
// conversation_frame.cpp (the frame update, the talk overlay, the hand-over),
// conversation_camera.cpp (the speaking and listening agents, the camera).

#include <array>
#include <cstdint>
#include <vector>

#include "core/math/camera.h"
#include "core/math/position.h"
#include "ui/window_stack/game_window.h"

namespace zyn::ui {
class ImageButton;
class ScreenRoot;
class ScrollPanel;
class SceneViewWidget;
class Widget;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

// What advance answers: nothing yet, the conversation ended, or the kind of
// the window a sentence's consequences asked for.
constexpr int32_t kConversationNoResult = -1;
constexpr int32_t kConversationEnded = 1;
constexpr int32_t kConversationNotes = 16;
// The choice passed for a click that continues the conversation.
constexpr int32_t kConversationClick = -2;

class ConversationWindow : public ui::GameWindow {
public:
    static constexpr int32_t kChoiceButtons = 1024;
    static constexpr int32_t kInfoLines = 5;
    static constexpr const char* kRootName = "conversation";

    void create() override;
    void update(float seconds) override;
    void close() override;
    [[nodiscard]] bool is_top_level() const override { return true; }

    // Passes a choice (its index, or kConversationClick) to the engine and
    // lays the choices out again; the result code.
    int32_t advance(int32_t choice);
    void update_camera(float seconds);

    ui::ScreenRoot* root = nullptr;
    ui::WidgetContainer* board = nullptr;
    ui::Widget* partner_text = nullptr;
    ui::Widget* utterer_name = nullptr;
    ui::WidgetContainer* choices = nullptr;
    ui::ScrollPanel* choices_panel = nullptr;
    ui::Widget* continue_hint = nullptr;
    std::vector<ui::ImageButton*> choice_buttons;
    ui::SceneViewWidget* scene_view = nullptr;
    ui::Widget* partner_image = nullptr;
    ui::WidgetContainer* talk_overlay = nullptr;
    ui::Widget* relation_bar = nullptr;
    ui::Widget* relation_pointer = nullptr;
    std::array<ui::Widget*, kInfoLines> info_lines{};
    ui::Widget* notes_hint = nullptr;
    int32_t choice_count = 0;
    int32_t speaker_troop = -1;
    float camera_blend = 0.0f;
    core::Position camera_frame;
    core::Camera camera;
    int32_t troop_to_refresh = -1;
    int32_t pending_result = kConversationNoResult;

private:
    void create_talk_overlay();
    void create_partner_view();
    void lay_out_choices();
    void update_talk_overlay();
    void hold_partner_and_run_mission(float seconds);
    void hand_over(int32_t result);
};

// The agents of the running mission who speak and listen to the current
// line; -1 when there is none.
[[nodiscard]] int32_t find_speaking_agent(int32_t speaker);
[[nodiscard]] int32_t find_listening_agent(int32_t speaker);

}  // namespace zyn::windows
