#pragma once
// Factories of labels, images and buttons: each constructs a widget of one
// kind, gives it its geometry, meshes, colours and text, adds it to the
// parent (which owns it from then on) and returns it.
//
// Shared rules: the geometry arguments position (-1, -1) with every size 0
// (compared exactly) mean "from the layout": the widget takes the layout
// keys of the prefix "<parent's name>_<name>" (widget_layout.h) and none of
// the explicit settings of its factory. A text "by key" that begins "ui_"
// is shown as its localized message. Named meshes are copied from the
// resource manager (missing ones warn once and take the default). Buttons
// keep their up mesh in slot 4, down in slot 3 and highlight in slot 5.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::ui {

class Widget;

}  // namespace zyn::ui

namespace zyn::ui {

class FocusWidget;
class ImageButton;
class TextButton;
class WidgetContainer;

// The text shown for a text given by key: the message of a "ui_" key, any other text as it is.
[[nodiscard]] core::EngineString text_by_key(const core::EngineString& text);
// "<parent's name>_<name>", the layout prefix of a widget of that name in the parent.
[[nodiscard]] core::EngineString layout_prefix(const WidgetContainer& parent, const core::EngineString& name);

Widget& create_plain_widget_at(WidgetContainer& parent, const core::EngineString& text, float x, float y, float w,
                               float h);
Widget& create_image_widget(WidgetContainer& parent, const core::EngineString& name, const core::EngineString& mesh,
                            float x, float y, float w, float h);
Widget& create_text_widget(WidgetContainer& parent, const core::EngineString& name, const core::EngineString& text,
                           float x, float y, float t);
ImageButton& create_image_button(WidgetContainer& parent, const core::EngineString& name,
                                 const core::EngineString& text, float x, float y, float t);

// A button of height h and width h x aspect, its up and down meshes made
// for the height mesh_height (scaled by h / mesh_height); the text scale
// 0.65 h, smaller when the text's estimated width passes the face less its
// margin (margin x h / mesh_height).
ImageButton& create_two_state_button(WidgetContainer& parent, const core::EngineString& text, float x, float y, float h,
                                     const core::EngineString& up, const core::EngineString& down, float aspect,
                                     float mesh_height, float margin);
ImageButton& create_short_button(WidgetContainer& parent, const core::EngineString& text, float x, float y, float h);
ImageButton& create_medium_button(WidgetContainer& parent, const core::EngineString& text, float x, float y, float h);
ImageButton& create_longer_button(WidgetContainer& parent, const core::EngineString& text, float x, float y, float h);
ImageButton& create_restore_game_button(WidgetContainer& parent, const core::EngineString& text, float x, float y,
                                        float h, float mesh_height);
ImageButton& create_dialog_button(WidgetContainer& parent, const core::EngineString& text, float x, float y, float h,
                                  float aspect, float mesh_height);
ImageButton& create_party_member_button(WidgetContainer& parent, const core::EngineString& text, float x, float y,
                                        float h, float aspect, float mesh_height);
ImageButton& create_right_arrow_button(WidgetContainer& parent, float x, float y, float h, float aspect,
                                       float mesh_height);
ImageButton& create_left_arrow_button(WidgetContainer& parent, float x, float y, float h, float aspect,
                                      float mesh_height);
// At (x, 0.7 s) pointing up, else at (x, 0); 0.6 s square.
ImageButton& create_small_arrow_button(WidgetContainer& parent, bool up, float x, float s);
ImageButton& create_button1(WidgetContainer& parent, const core::EngineString& text, float x, float y, float s);
ImageButton& create_button5(WidgetContainer& parent, const core::EngineString& text, float x, float y, float w,
                            float h);
TextButton& create_medium_text_button(WidgetContainer& parent, const core::EngineString& name,
                                      const core::EngineString& text, float x, float y, float t);
TextButton& create_longer_text_button(WidgetContainer& parent, const core::EngineString& name,
                                      const core::EngineString& text, float x, float y, float t);
Widget& create_order_button(WidgetContainer& parent, const core::EngineString& name, const core::EngineString& text,
                            float x, float y, float t);
// Starts marked focused (showing its down mesh) without taking the UI's focus.
FocusWidget& create_party_button(WidgetContainer& parent, const core::EngineString& name,
                                 const core::EngineString& text, float x, float y, float t);
// The tableau's mesh for the object in slot 0.
Widget& create_tableau_widget(WidgetContainer& parent, const core::EngineString& name, int32_t tableau, int32_t object,
                              float x, float y, float w, float h);

}  // namespace zyn::ui
