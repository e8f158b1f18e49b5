#pragma once
// The UI manager's widgets as module loading uses them: top-level screens,
// the widgets in them, and the on-screen message lines.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/module_load_services.h"
#include "core/engine_string.h"

class UiWidgets final : public WidgetServices {
public:
    static constexpr int32_t kMessageHistoryLength = 100;

    UiWidgets();
    ~UiWidgets() override;

    void reset() override;
    Widget* create_screen_root(const char* name, bool with_background) override;
    Widget* create_progress_bar(Widget* parent, float x, float y, float width, float height) override;
    Widget* create_plain_widget() override;
    Widget* create_image_widget(Widget* parent, const char* layout_name, const char* mesh_name) override;
    void add_child(Widget* parent, Widget* child) override;
    void set_position(Widget* widget, float x, float y) override;
    void set_extent(Widget* widget, float width, float height) override;
    void set_text_scale(Widget* widget, float x, float y) override;
    void set_text(Widget* widget, const EngineString& text) override;
    void set_text_flags(Widget* widget, uint32_t flags) override;
    void set_text_color(Widget* widget, uint32_t argb) override;
    void set_value(Widget* widget, float value) override;
    void set_mesh(Widget* widget, int32_t slot, std::shared_ptr<Mesh> mesh) override;
    std::shared_ptr<Mesh> get_mesh(Widget* widget, int32_t slot) override;
    void build_frame_meshes() override;
    void build_black_quad() override;
    void display_message(const EngineString& text, uint32_t argb) override;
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
