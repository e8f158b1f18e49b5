#pragma once
// Widgets the battle HUD builds in more than one place.

namespace zyn::ui {
class Widget;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

// The black copy drawn behind a HUD text (the ammunition count, the gold,
// the notification and watching lines): a plain widget at the source's
// absolute position with its extent, text scale and text flags, black
// text, the text "0" and the material "ui_font_background" on its text
// mesh; added to the parent just before the source when the source is its
// child (drawn behind it), else at the end.
ui::Widget& create_text_shadow(ui::WidgetContainer& parent, const ui::Widget& source);

}  // namespace zyn::windows
