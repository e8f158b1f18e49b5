#pragma once
// What the popup lists of the combo box and the menu bar share: a popup
// root that reports the chosen item to the widget that opened it, its item
// buttons, and taking it down from code.

#include <cstdint>
#include <memory>

#include "core/math/vec2.h"
#include "core/text/engine_string.h"

namespace zyn::ui {

class Widget;

}  // namespace zyn::ui

namespace zyn::ui {

class ImageButton;
class ScreenRoot;
class WidgetContainer;

// The container reports, when its popup closes, the index of its child
// that was activated (or none) to its linked widget and sends it
// kEventActivated.
void report_chosen_item_on_close(WidgetContainer& items);

// How a popup's item shows its text.
struct PopupItemText {
    uint32_t flags = 0;
    core::Vec2 scale;
    core::Vec2 offset;
};

// A button at `at` of the extent showing the text; a click on it asks the
// UI manager to close the topmost top-level widget (the popup).
ImageButton& add_popup_item(WidgetContainer& items, core::Vec2 at, core::Vec2 extent, const PopupItemText& look,
                            const core::EngineString& text);

// Deletes the top-level widget when the UI manager still holds it; false when it does not.
bool delete_top_level(const Widget* widget);

}  // namespace zyn::ui
