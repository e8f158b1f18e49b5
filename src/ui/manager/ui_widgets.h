#pragma once
// The UI manager's screen and tooltip as the game windows reach them: the
// reset every window begins with, the tooltip panel and the top-level
// widgets. The widgets themselves are built with zyn::ui (widget_layout.h,
// widget_container.h, the factories).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::ui {

class Widget;

// Widgets belong to the UI manager; reset deletes every top-level widget with
// its children, so a window keeps its pointers only until then.
class UiWidgets {
public:
    void reset();
    // Hides the tooltip and, with clear_lines, empties its text lines.
    void reset_tooltip(bool clear_lines);
    // Adds a line to the tooltip panel, which shows from then on.
    void show_tooltip(const core::EngineString& line);
    [[nodiscard]] bool tooltip_visible() const;
    // The panel's lines, oldest first.
    [[nodiscard]] std::vector<core::EngineString> tooltip_lines() const;
    [[nodiscard]] const std::vector<std::unique_ptr<Widget>>& top_level() const;
};

UiWidgets& ui_widgets();

}  // namespace zyn::ui
