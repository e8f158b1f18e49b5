#pragma once
// BattleOptionsWindow (WindowId::battle_options, root "battle_options"): the
// settings of how battles play and look, one row each: the fields of view,
// the control schemes of blocking, attacking and the lance, the damage to
// the player and to friends, the enemy's AI, the combat speed, the battle
// size, blood, the horse camera, corpses and ragdolls, banners and the
// battle report's messages. Each change goes straight into its setting;
// the ones that weigh on the campaign's difficulty refresh its rating.

#include <cstdint>
#include <vector>

#include "windows/options/options_tab_window.h"

namespace zyn::ui {
class Widget;
}

namespace zyn::windows {

// Whether the server the game is connected to holds the fields of view.
[[nodiscard]] bool server_locks_field_of_view();

enum class BattleControlKind : uint8_t { slider, selector, combo, number, check };
enum class BattleValueText : uint8_t { none, whole, percent, battle_size };

// One row of the tab: its label (none for a check box, which carries its
// own), its control and the setting the control shows and writes (one of
// the three pointers, by the kind).
struct BattleOptionRow {
    BattleControlKind kind = BattleControlKind::check;
    const char* label_name = nullptr;
    const char* label_key = nullptr;
    const char* control_name = nullptr;
    float* float_setting = nullptr;    // sliders
    int32_t* int_setting = nullptr;    // selectors, the combo box, number boxes
    bool* bool_setting = nullptr;      // check boxes
    float low = 0.0f;                  // sliders: the value's range; number boxes:
    float high = 0.0f;                 //   the lowest and one past the highest
    std::vector<const char*> choices;  // selectors and the combo box, by index
    BattleValueText value_text = BattleValueText::none;
    const char* value_name = nullptr;
    bool rates_difficulty = false;
    bool field_of_view = false;  // held still while a server locks the view
};

// The rows from the top.
[[nodiscard]] std::vector<BattleOptionRow> battle_option_rows();

// A row's widgets as the tab made them.
struct BattleOptionControl {
    const BattleOptionRow* row = nullptr;
    ui::Widget* label = nullptr;
    ui::Widget* value_text = nullptr;
    ui::Widget* control = nullptr;
};

class BattleOptionsWindow final : public OptionsTabWindow {
public:
    static constexpr const char* kRootName = "battle_options";
    // The frame is told of every row: the panel's content reaches from
    // its lowest edge up, so a row placed below the first row count would
    // lie outside it, where no scrolling reaches.
    static constexpr int32_t kFrameRowCount = 29;

    void create() override;
    void update(float seconds) override;

    // The row's widgets by the control's name; null when there is none.
    [[nodiscard]] BattleOptionControl* find_control(const char* control_name);

    std::vector<BattleOptionRow> rows;
    std::vector<BattleOptionControl> controls;  // in row order
    // Asked each frame whether the server holds the fields of view.
    bool (*field_of_view_locked)() = server_locks_field_of_view;

private:
    void add_row(const BattleOptionRow& row);
    void show_value_text(const BattleOptionControl& control) const;
    void read_change(BattleOptionControl& control);
};

// The battle size's caption: [Battle] iBattleSizeMin plus the span up to
// iBattleSizeMax times the slider's value, to the nearest whole number (an
// exact half goes down).
[[nodiscard]] int32_t battle_size_shown(float value, int32_t minimum, int32_t maximum);

}  // namespace zyn::windows
