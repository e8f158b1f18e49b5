#pragma once
// Widget geometry from the module's layout variables (game_variables.txt):
// the keys made of a prefix (the parent container's name, "_", the
// widget's name) and a suffix give a widget's colours, position, extent,
// text scale, text offset and text flags; and the screen roots game windows
// build their screens in.

#include "core/text/engine_string.h"

namespace zyn::ui {

class Widget;

}  // namespace zyn::ui

namespace zyn::ui {

class ScreenRoot;

// The kinds that take a layout key of their own: the text box (kind 7) its
// width ("_width"), the table (kind 13) its frame thickness ("_frame_thickness").
class LayoutSizedWidget {
public:
    virtual ~LayoutSizedWidget() = default;
    virtual void set_layout_width(float width) {}
    virtual void set_frame_thickness(float thickness) {}
};

// Applies the keys of the prefix that exist, in a fixed order, through the
// widget's setters; a pair (x and y) that is half given takes 0 for the
// other half. Colours and flags are hexadecimal, the rest decimal; text
// that is no number reads 0. A prefix without any key is warned about once
// ("Could not find any definition for GUI widget ..."), once the UI's
// materials are ready.
void apply_widget_layout(Widget& widget, const core::EngineString& prefix);

// A screen root of that name a little larger than the screen, with a copy
// of the mesh "load_window" as its background when asked, registered as the
// UI manager's topmost top-level widget (which owns it).
ScreenRoot& create_screen_root(const core::EngineString& name, bool with_background);

}  // namespace zyn::ui
