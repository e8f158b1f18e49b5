#pragma once
// DropDownButton: a menu bar of up to eight title buttons. A press on a
// title opens a popup list of that menu's entries below the bar; choosing
// an entry closes it and raises kEventActivated on the bar with the menu in
// pressed_menu and the entry in selected_entry; a press anywhere else
// closes it with selected_entry and pressed_menu -1. The owning window
// fills menu_entries.

#include <array>
#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"
#include "ui/widget_container.h"

namespace zyn::ui {

class ImageButton;
class ScreenRoot;

class DropDownButton : public WidgetContainer {
public:
    static constexpr int32_t kMaxMenus = 8;

    explicit DropDownButton(const core::EngineString& bar_name);
    ~DropDownButton() override;  // takes its open popup down with it

    bool on_input(uint32_t flags) override;

    // A ninth menu is ignored.
    void add_menu(const core::EngineString& title);

    std::array<ImageButton*, kMaxMenus> menu_buttons{};  // children, made on demand
    std::array<core::EngineString, kMaxMenus> menu_titles;
    std::array<std::vector<core::EngineString>, kMaxMenus> menu_entries;
    int32_t menu_count = 0;
    int32_t open = 0;             // 1 while a popup is open
    int32_t pressed_menu = -1;    // the menu whose title was pressed last
    int32_t selected_entry = -1;  // the chosen entry, -1 when the popup closed without a choice
    ScreenRoot* popup = nullptr;  // the last opening's; the UI manager owns it

private:
    void open_popup(int32_t menu);
};

// A bar of height h along the top edge of the screen, its background the
// mesh "map_bar" mirrored vertically.
DropDownButton& create_map_bar(WidgetContainer& parent, const core::EngineString& name, float h);

}  // namespace zyn::ui
