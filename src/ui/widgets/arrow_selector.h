#pragma once
// ArrowSelector (kind 14): an item title between a left and a right arrow;
// the arrows step int_value through the items, wrapping round at both ends.

#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"
#include "ui/widget_container.h"

namespace zyn::ui {

class ImageButton;

class ArrowSelector : public WidgetContainer {
public:
    explicit ArrowSelector(const core::EngineString& selector_name) : WidgetContainer(selector_name) { int_max = 0; }

    // Wraps: past the last item to the first, before the first to the last;
    // with no items nothing changes.
    void set_int_value(int32_t value) override;
    bool on_input(uint32_t flags) override;
    void disable() override;
    void enable() override;
    [[nodiscard]] int32_t get_kind() const override { return 14; }
    // Builds the children anew for the size.
    void set_size(core::Vec2 new_size) override;

    virtual void add_item(const core::EngineString& item);
    virtual void insert_item(int32_t index, const core::EngineString& item);
    virtual void clear_items();
    virtual void set_item_text(int32_t index, const core::EngineString& item);

    void build();
    ImageButton& create_arrow_button(core::Vec2 at, bool left, core::Vec2 extent);

    ImageButton* left_arrow = nullptr;   // a child
    ImageButton* right_arrow = nullptr;  // a child
    Widget* title = nullptr;             // a child: the chosen item's text
    std::vector<core::EngineString> items;
    bool left_decreases = true;  // false: the left arrow steps forward

private:
    void shrink_text_for(const core::EngineString& item);
    void count_new_item(const core::EngineString& item);
};

// The text scale a combo box or arrow selector takes for an item: 0.02, or
// less for an item estimated wider than 0.21 (0.0078 per character).
[[nodiscard]] float item_text_scale(const core::EngineString& item);
// An item index clamped to [low, high - 1] and then to a list of count items.
[[nodiscard]] int32_t clamp_item_index(int32_t index, int32_t low, int32_t high, size_t count);

}  // namespace zyn::ui
