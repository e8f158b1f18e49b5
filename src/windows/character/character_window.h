#pragma once
// CharacterWindow (WindowId::character, root "character"): one troop's
// attributes, skills, weapon proficiencies, level, experience and health.
// The player spends the troop's attribute, skill and weapon points with the
// "+" buttons, each written straight into the troop; Reset puts back what
// the troop was when the window opened. The player's name box renames the
// player character. At the start of a new campaign the window is the step
// that creates the character: it asks the saving-policy question, shows
// its tutorial, and lets the player finish only once every point is spent
// and a name was given. In edit mode Next and Prev step through every troop.
// The troop's picture is the module's character-sheet tableau.

#include <array>
#include <cstdint>

#include "ui/window_stack/game_window.h"
#include "ui/window_stack/window_id.h"

namespace zyn::script {
struct Troop;
}

namespace zyn::ui {
class FocusWidget;
class ImageButton;
class ScreenRoot;
class ScrollPanel;
class Widget;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

// Where the window stands in creating a character.
enum CharacterCreation : int32_t {
    kCharacterNotCreating = -1,     // an ordinary opening
    kCharacterCreationPending = 0,  // a new campaign's first opening: the saving policy is asked
    kCharacterCreating = 1,         // points are being spent on the new character
};

// What the explanation panel explains.
enum CharacterExplained : int32_t {
    kExplainAttribute = 0,
    kExplainSkill = 1,
    kExplainProficiency = 2,
    kExplainFace = 3,
};

// The stage word that asks the window to create the character at its next opening.
constexpr int32_t kCharacterCreationStage = 0;

// The [General] switch of weapon type 0..6.
[[nodiscard]] bool is_weapon_type_enabled(int32_t type);

class CharacterWindow final : public ui::GameWindow {
public:
    static constexpr const char* kRootName = "character";
    static constexpr int32_t kMaxSkills = 42;
    static constexpr int32_t kProficiencies = 7;
    static constexpr int32_t kAttributes = 4;

    void create() override;
    void close() override;
    [[nodiscard]] bool is_top_level() const override { return true; }
    void update(float seconds) override;

    void collect_visible_skills();
    void refresh_skills();
    void refresh_proficiencies();
    void refresh_info();
    void refresh_explanation();
    void take_snapshot();
    void restore_snapshot();
    void create_preview();
    void fit_preview_picture();

    // The troop on show; null when the id names none.
    [[nodiscard]] script::Troop* shown() const;
    // Whether creation lets the player finish: nothing left to spend but at
    // most 5 weapon points, and a name given.
    [[nodiscard]] bool can_finish_creation() const;

    int32_t shown_troop = 0;
    int32_t creation = kCharacterNotCreating;
    bool changed = false;
    bool face_editing_allowed = false;
    std::array<int32_t, kMaxSkills> visible_skills{};
    int32_t visible_count = 0;
    int32_t explained = -1;  // the index explained; -1 none
    int32_t explained_kind = kExplainAttribute;

    struct Snapshot {
        float hit_points = 0.0f;
        int32_t attribute_points = 0;
        int32_t skill_points = 0;
        int32_t weapon_points = 0;
        std::array<int32_t, kAttributes> attributes{};
        std::array<uint32_t, 6> skills{};
        std::array<float, kProficiencies> proficiencies{};
    } snapshot;

    ui::ScreenRoot* root = nullptr;
    std::array<ui::Widget*, kAttributes> attribute_labels{};
    std::array<ui::ImageButton*, kAttributes> attribute_buttons{};
    std::array<ui::Widget*, kProficiencies> proficiency_labels{};
    std::array<ui::ImageButton*, kProficiencies> proficiency_buttons{};
    std::array<ui::Widget*, kMaxSkills> skill_labels{};
    std::array<ui::Widget*, kMaxSkills> skill_levels{};
    std::array<ui::ImageButton*, kMaxSkills> skill_buttons{};
    ui::WidgetContainer* attributes_panel = nullptr;
    ui::WidgetContainer* info_panel = nullptr;
    ui::WidgetContainer* explanation_panel = nullptr;
    ui::Widget* explanation_warning = nullptr;
    ui::ScrollPanel* skills_panel = nullptr;
    ui::WidgetContainer* skills_container = nullptr;
    ui::FocusWidget* name_box = nullptr;
    std::array<ui::Widget*, 3> point_texts{};  // attribute, skill and weapon points
    ui::ImageButton* reset_button = nullptr;
    ui::ImageButton* done_button = nullptr;
    ui::ImageButton* stats_button = nullptr;
    ui::ImageButton* next_button = nullptr;  // edit mode only
    ui::ImageButton* prev_button = nullptr;
    ui::Widget* preview = nullptr;  // the troop's picture; null without the tableau
    ui::Widget* preview_shadow = nullptr;
    int32_t seen_width = 0;  // the screen's size at the last frame, in pixels
    int32_t seen_height = 0;

private:
    void build_buttons();
    void build_skill_rows();
    void build_proficiency_rows();
    void build_attribute_rows();
    void build_name_box();
    void ask_creation_questions();
    void handle_hover_and_spending();
    void rename_player();
    void close_to_next_window();
    void open_for_troop(ui::WindowId id, int32_t troop);
    void finish_creation();
    void refresh_all();
    [[nodiscard]] bool apply_cheat_keys();
};

}  // namespace zyn::windows
