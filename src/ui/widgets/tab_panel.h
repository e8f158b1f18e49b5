#pragma once
// TabPanel: a row of radio-style tab buttons above a background panel. The
// panel stands for one page (selected_id); a press on another tab shows
// that tab down, leaves its id in clicked_id and raises kEventActivated
// for the window to open that page. The background's place comes from the
// game variables "tab_panel_posx", "tab_panel_posy", "tab_panel_sizex" and
// "tab_panel_sizey".

#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"
#include "ui/widget_container.h"

namespace zyn::ui {

class ImageButton;

class TabPanel : public WidgetContainer {
public:
    TabPanel(const core::EngineString& panel_name, int32_t selected, float width);

    bool on_input(uint32_t flags) override;
    // Appends a tab of that text and id; the tab of the panel's own page shows down.
    virtual void add_tab(const core::EngineString& tab_text, int32_t id);

    Widget* background = nullptr;           // the first child
    std::vector<ImageButton*> tab_buttons;  // children, in the order added
    std::vector<int32_t> tab_ids;           // parallel to tab_buttons
    int32_t selected_id = 0;                // the page this panel stands for; never changes
    int32_t clicked_id = -1;                // the tab of the last left press, -1 when it hit none
    float tab_width = 0.0f;

private:
    void create_background();
};

}  // namespace zyn::ui
