#pragma once
// Factories of the widgets that hold values and lists: check boxes,
// sliders, arrow selectors, scroll bars, scroll panels, list boxes, text
// boxes, number boxes and tables (the progress bar's is in
// progress_bar.h). They follow the rules of widget_factories.h: each adds
// the widget to its parent and returns it (the scroll panels made around a
// content are the exception: the caller places them); position (-1, -1)
// with every size 0 means "from the layout" of "<parent's name>_<name>".

#include <cstdint>
#include <memory>

#include "core/math/vec2.h"
#include "core/text/engine_string.h"

namespace zyn::ui {

class ArrowSelector;
class CheckBox;
class ComboBox;
class ListBox;
class NumberBox;
class ScrollBar;
class ScrollPanel;
class Slider;
class TableWidget;
class TextBox;
class WidgetContainer;

CheckBox& create_check_box(WidgetContainer& parent, const core::EngineString& name, const core::EngineString& text,
                           float x, float y, float t);
// A slider of the text scale t: 0.22 wide at t = 0.02.
Slider& create_slider(WidgetContainer& parent, const core::EngineString& name, float x, float y, float t);
// Laid out by the prefix as it is; the layout's width is the slider's scale.
Slider& create_slider_from_prefix(WidgetContainer& parent, const core::EngineString& prefix);
Slider& create_slider_at(WidgetContainer& parent, float x, float y, float s);
ArrowSelector& create_arrow_selector(WidgetContainer& parent, const core::EngineString& name, float x, float y,
                                     float t);

// Vertical bars with the standard track and handle meshes.
ScrollBar& create_scroll_bar_in(WidgetContainer& container);
ScrollBar& create_scroll_bar(WidgetContainer& parent, const core::EngineString& prefix);
ScrollBar& create_scroll_bar_at(WidgetContainer& parent, float x, float y, float w, float h);
// A panel named "<content's name>_s" showing the content (its child from
// then on), with the bar (may be null) as its vertical bar; laid out by the
// prefix, or placed at the position with the extent.
std::unique_ptr<ScrollPanel> create_scroll_panel(std::unique_ptr<WidgetContainer> content,
                                                 const core::EngineString& prefix, ScrollBar* bar);
std::unique_ptr<ScrollPanel> create_scroll_panel_at(std::unique_ptr<WidgetContainer> content, core::Vec2 position,
                                                    core::Vec2 extent, ScrollBar* bar);
// A panel "<parent's name>_vs" with its own bar at its right edge and an
// empty content "<name>_t_c" to fill.
ScrollPanel& create_scrolled_container(WidgetContainer& parent, const core::EngineString& name, float x, float y,
                                       float w, float h);

// A combo box of text scale t: 0.22 wide at t = 0.02, its list's rows from the game variables.
ComboBox& create_combo_box(WidgetContainer& parent, const core::EngineString& name, float x, float y, float t);
// A combo box a times the game variables' width, showing the text as it is.
ComboBox& create_combo_box_at(WidgetContainer& parent, const core::EngineString& text, float x, float y, float a);
// A list box "list_box" with the drop list's row meshes and sizes from the game variables, a its width scale.
ListBox& create_list_box(WidgetContainer& parent, const core::EngineString& text, float x, float y, float a);
// A single-line box of width w taking up to 256 characters.
TextBox& create_text_box(WidgetContainer& parent, const core::EngineString& name, const core::EngineString& text,
                         float x, float y, float w, float t, uint32_t text_flags);
// A numeric field of width w and its arrows, holding [minimum, maximum - 1].
NumberBox& create_number_box(WidgetContainer& parent, const core::EngineString& name, int32_t minimum, int32_t maximum,
                             float x, float y, float w, float t);
// A table of text scale t and that frame thickness, to be given its columns and built.
TableWidget& create_table(WidgetContainer& parent, const core::EngineString& name, float x, float y, float w, float h,
                          float t, float frame_thickness);

}  // namespace zyn::ui
