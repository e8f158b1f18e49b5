#pragma once
// ComboBox (kind 5): a button that shows the chosen item and, on a left
// press, opens a popup list of all items below itself. Choosing an item
// sets int_value and the box's text; a press outside the list closes it
// unchanged. A list that would leave the bottom of the screen opens as a
// full-screen popup with a scrolling list between the screen's bottom and
// the box; the mouse wheel then scrolls the list and the window does not
// see it. int_value is -1 with no items.

#include <array>
#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"
#include "ui/widgets/image_button.h"

namespace zyn::resources {
class Mesh;
}

namespace zyn::ui {

class ScreenRoot;
class ScrollPanel;
class WidgetContainer;

class ComboBox : public ImageButton {
public:
    ComboBox() { int_max = 0; }
    ~ComboBox() override;  // takes its open popup down with it

    void update(float dt) override;
    void set_int_value(int32_t value) override;
    bool on_input(uint32_t flags) override;
    [[nodiscard]] int32_t get_kind() const override { return 5; }
    void set_size(core::Vec2 new_size) override;
    void set_alpha(uint32_t alpha) override;

    virtual void close_popup();
    // The mesh (not owned) the popup's item buttons copy into that slot (3, 4 and 5 are used).
    virtual void set_item_mesh(int32_t slot, resources::Mesh* mesh);
    virtual void clear_items();
    virtual void remove_item(int32_t index);
    virtual void insert_item(int32_t index, const core::EngineString& item);
    virtual void add_item(const core::EngineString& item);
    virtual void set_item_text(int32_t index, const core::EngineString& item);

    // Registers the popup as the topmost top-level widget and returns it.
    ScreenRoot* open_popup();

    std::vector<core::EngineString> items;
    std::array<resources::Mesh*, kMeshSlots> item_meshes{};
    float popup_width = 0.2265f;  // at size 1
    float item_height = 0.029f;
    float popup_offset_x = 0.0135f;
    core::Vec2 item_text_scale{0.018f, 0.018f};
    core::Vec2 item_text_offset{0.02f, 0.01f};
    core::Vec2 text_offset_factors{0.0f, 0.013f};
    ScreenRoot* popup = nullptr;                // while open; the UI manager owns it
    WidgetContainer* item_container = nullptr;  // the popup itself, or its scrolling list
    ScrollPanel* popup_panel = nullptr;         // the scrolling list's panel

private:
    void shrink_text_for(const core::EngineString& item);
    void count_new_item();
    // A scrolling list in a full-screen popup for a list reaching below the screen.
    WidgetContainer& build_scrolling_list(ScreenRoot& root, core::Vec2 at, core::Vec2 list_size);
};

}  // namespace zyn::ui
