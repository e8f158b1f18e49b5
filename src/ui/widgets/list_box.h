#pragma once
// ListBox: a column of selectable rows, one per text item, item 0 at the
// bottom; the selected index is its int_value (-1 for none) and int_max
// counts the items. The rows are radio-style image buttons it builds itself
// before it is drawn, whenever the items or its size changed; the selected
// row shows its pressed look. A click on a row selects it and raises the
// activation event; the list box takes every input that reaches it.

#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"
#include "ui/widget_container.h"

namespace zyn::ui {

class ListBox : public WidgetContainer {
public:
    static constexpr int32_t kKind = 12;
    static constexpr int32_t kRowMeshSlots = 10;

    explicit ListBox(const core::EngineString& list_name);

    // Builds the rows first when they are out of date.
    void render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max) override;
    // Clamped to the items; -1 when there are none.
    void set_int_value(int32_t value) override;
    bool on_input(uint32_t flags) override;
    [[nodiscard]] int32_t get_kind() const override { return kKind; }
    // The rows are built again at the new size before the next drawing.
    void set_size(core::Vec2 new_size) override;
    void set_alpha(uint32_t alpha) override;

    // The template of a row mesh slot (3 down, 4 up, 5 highlight); not owned.
    virtual void set_row_mesh(int32_t slot, resources::Mesh* mesh);
    virtual void clear_items();
    // An index outside the items changes nothing.
    virtual void remove_item(int32_t index);
    // Before the index, held to [0, count].
    virtual void insert_item(int32_t index, const core::EngineString& item);
    virtual void add_item(const core::EngineString& item);
    // The index is held to the items; with no items nothing changes.
    virtual void set_item_text(int32_t index, const core::EngineString& item);

    // The rows built so far (the children).
    [[nodiscard]] int32_t row_count() const { return static_cast<int32_t>(children.size()); }

    std::vector<core::EngineString> items;
    resources::Mesh* row_meshes[kRowMeshSlots] = {};  // templates of the rows' slots 3, 4, 5
    core::Vec2 row_size{0.2265f, 0.029f};             // a row at size 1
    float row_x = 0.0135f;                            // kept for the factory; rows stand at x 0
    core::Vec2 row_text_scale{0.018f, 0.018f};        // at size 1
    core::Vec2 row_text_offset{0.02f, 0.01f};         // at size 1
    bool rows_built = false;
    uint32_t row_alpha = 0;  // given to the row meshes when built (set_alpha)

private:
    void build_rows();
    // The selected row shows pressed, the others not.
    void mark_rows();
    void after_count_change(bool was_empty);
};

}  // namespace zyn::ui
