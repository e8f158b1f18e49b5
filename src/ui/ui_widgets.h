#pragma once
// The UI manager's widgets as module loading uses them: top-level screens,
// the widgets in them, and the on-screen message lines.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/engine_string.h"

class Mesh;
class Widget;

// Widgets belong to the UI manager; reset deletes every top-level widget with
// its children, so a window keeps its pointers only until then.
class UiWidgets {
public:
    static constexpr int32_t kMessageHistoryLength = 100;

    UiWidgets();
    ~UiWidgets();

    void reset();
    Widget* create_screen_root(const char* name, bool with_background);
    Widget* create_progress_bar(Widget* parent, float x, float y, float width, float height);
    Widget* create_plain_widget();  // owned by the parent it is added to
    // Layout from the game variables under the layout name.
    Widget* create_image_widget(Widget* parent, const char* layout_name, const char* mesh_name);
    void add_child(Widget* parent, Widget* child);
    void set_position(Widget* widget, float x, float y);
    void set_extent(Widget* widget, float width, float height);
    void set_text_scale(Widget* widget, float x, float y);
    void set_text(Widget* widget, const EngineString& text);
    void set_text_flags(Widget* widget, uint32_t flags);
    void set_text_color(Widget* widget, uint32_t argb);
    void set_value(Widget* widget, float value);  // 0..1 for a progress bar
    void set_mesh(Widget* widget, int32_t slot, std::shared_ptr<Mesh> mesh);
    std::shared_ptr<Mesh> get_mesh(Widget* widget, int32_t slot);
    void build_frame_meshes();  // once: translucent quad and frame corners
    void build_black_quad();    // once
    void display_message(const EngineString& text, uint32_t argb);  // -1 (0xFFFFFFFF): default colour
    // Hides the tooltip and, with clear_lines, empties its text lines.
    void reset_tooltip(bool clear_lines);

    [[nodiscard]] const std::vector<std::unique_ptr<Widget>>& top_level() const { return m_top_level; }
    [[nodiscard]] const std::vector<EngineString>& message_history() const { return m_history; }
    [[nodiscard]] bool tooltip_visible() const { return m_tooltip_visible; }
    [[nodiscard]] const std::vector<EngineString>& tooltip_lines() const { return m_tooltip_lines; }
    void show_tooltip(const EngineString& line) { m_tooltip_visible = true; m_tooltip_lines.push_back(line); }

private:
    std::vector<std::unique_ptr<Widget>> m_top_level;
    std::vector<std::unique_ptr<Widget>> m_unparented;  // made, not yet added to a parent
    std::vector<EngineString> m_history;                // "<c=%d>%s", the last 100
    bool m_tooltip_visible = false;
    std::vector<EngineString> m_tooltip_lines;
};

UiWidgets& ui_widgets();
