#pragma once
// The party and group windows' widgets from the module's layout variables:
// a value or colour (0 when missing), a text widget laid out by its prefix,
// a button of a kind with the height "<prefix>_h" laid out by its prefix,
// and whether a button was clicked this frame.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::ui {
class ImageButton;
class Widget;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

enum class PartyButtonKind { short_button, medium, longer };

[[nodiscard]] float party_layout_value(const char* key);
[[nodiscard]] uint32_t party_layout_colour(const char* key);
ui::Widget& party_text_widget(ui::WidgetContainer& parent, const char* layout, const core::EngineString& text);
ui::ImageButton& party_button(ui::WidgetContainer& parent, PartyButtonKind kind, const core::EngineString& text,
                              const char* layout);
// The click event of a button that exists, taken.
bool party_clicked(ui::Widget* button);
// The module's tableau "tab_game_party_window", -1 when it has none.
[[nodiscard]] int32_t party_preview_tableau();

}  // namespace zyn::windows
