/*
 * Keeps a list of texts and turns it into button rows as late as possible. Changes to the items,
 * the templates or the size only clear rows_built, and the next render deletes the rows and builds
 * them all again, so until then the children can lag behind the items. The selection lives in
 * int_value alone; mark_rows copies it out to whatever rows exist.
 */
#include "ui/widgets/list_box.h"

#include <algorithm>
#include <memory>

#include "resources/meshes/mesh.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/image_button.h"

namespace zyn::ui {
namespace {

constexpr float kListBoxTextScalePerSize = 0.02f;
constexpr float kTextOffsetYPerSize = 0.013f;
constexpr float kRowMeshHeightOfSize = 0.5f;
constexpr int32_t kRowSlots[] = {kButtonUpSlot, kButtonDownSlot, kButtonHighlightSlot};

}  // namespace

ListBox::ListBox(const core::EngineString& list_name) : WidgetContainer(list_name)
{
    int_value = -1;
    int_min = 0;
    int_max = 0;
}

// The rows of an earlier build go: only the rows of the current items remain.
void ListBox::build_rows()
{
    delete_children();
    // Row sizes are given at size 1 and grow with the list: at size 1 ten items make an extent
    // 0.29 high, and item 2 stands at y 0.058.
    const float w = row_size.x * size.x, h = row_size.y * size.y;
    set_extent(core::Vec2(w, h * static_cast<float>(items.size())));
    for (size_t i = 0; i < items.size(); ++i) {
        auto row = std::make_unique<ImageButton>();
        row->toggle_flags = kToggleButton | kToggleRadio;
        row->set_position(core::Vec2(0.0f, static_cast<float>(i) * h));
        row->set_extent(core::Vec2(w, h));
        row->set_text_scale(core::Vec2(row_text_scale.x * size.x, row_text_scale.y * size.y));
        row->set_text_offset(core::Vec2(row_text_offset.x * size.x, row_text_offset.y * size.y));
        for (const int32_t slot : kRowSlots) {
            if (!row_meshes[slot])
                continue;
            // The template serves every row and is not owned, so each row scales and tints a copy
            // of its own.
            std::unique_ptr<resources::Mesh> copy = row_meshes[slot]->create_copy();
            copy->scale_axes(core::Vec3(size.x, kRowMeshHeightOfSize * size.y, 1.0f), false, 1.0f);
            copy->set_alpha(row_alpha);
            row->set_mesh(slot, std::move(copy));
        }
        Widget& added = add_child(std::move(row));
        added.set_text(items[i]);
        added.set_step_mask(kEventActivated);
        added.set_step_flags(0);
    }
    // New rows know nothing of the selection, so it is marked once they all exist.
    mark_rows();
    rows_built = true;
}

void ListBox::mark_rows()
{
    // With int_value at -1 no index matches and every row is set to 0.
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->set_int_value(static_cast<int32_t>(i) == int_value ? 1 : 0);
}

void ListBox::render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max)
{
    // Has to come before the base render, which would otherwise work on rows of the old items.
    if (!rows_built)
        build_rows();
    WidgetContainer::render(view, depth, clip_min, clip_max);
}

void ListBox::set_int_value(int32_t value)
{
    if (int_max - int_min > 0 && !items.empty()) {
        // With three items and int_max 3, a value of 7 becomes 2 and -4 becomes 0. The second
        // limit holds the index to the real items should int_max be larger: with int_max 5, a
        // value of 4 still becomes 2.
        value = std::clamp(value, int_min, int_max - 1);
        int_value = std::min(value, static_cast<int32_t>(items.size()) - 1);
    } else {
        int_value = -1;
    }
    mark_rows();
}

// The rows are asked from the top; the first that takes the input becomes the selection.
bool ListBox::on_input(uint32_t flags)
{
    // A left release that comes alone is not offered to the rows, yet the list still returns true
    // for it.
    if (flags != kInputLeftRelease) {
        const core::Vec2 mouse = ui_manager().mouse_position;
        for (size_t i = children.size(); i-- > 0;) {
            Widget& row = *children[i];
            if (row.is_hidden() || row.is_disabled() || !contains_point(row, mouse))
                continue;
            if (row.on_input(flags)) {
                int_value = static_cast<int32_t>(i);
                raise_event(kEventActivated);
                break;
            }
        }
    }
    // Written back from int_value whatever the rows did with the input, so one selected row at
    // most shows pressed.
    mark_rows();
    return true;
}

void ListBox::set_size(core::Vec2 new_size)
{
    set_text_scale(new_size * kListBoxTextScalePerSize);
    set_text_offset(core::Vec2(new_size.x * kListBoxTextScalePerSize, new_size.y * kTextOffsetYPerSize));
    fit_extent_to_meshes();
    size = new_size;
    // Every measure of a row is multiplied by size, so rows built at the old size no longer fit.
    rows_built = false;
}

void ListBox::set_alpha(uint32_t alpha)
{
    // Kept for rows built later, whose mesh copies start from the template; this asks for no
    // rebuild by itself.
    row_alpha = alpha;
    WidgetContainer::set_alpha(alpha);
}

void ListBox::set_row_mesh(int32_t slot, resources::Mesh* mesh)
{
    if (slot < 0 || slot >= kRowMeshSlots)
        return;
    // The pointer is read again at every build, so the mesh must live as long as the list may
    // still build rows.
    row_meshes[slot] = mesh;
    rows_built = false;
}

void ListBox::clear_items()
{
    items.clear();
    int_max = 0;
    int_value = 0;
    rows_built = false;
}

void ListBox::after_count_change(bool was_empty)
{
    // Must be set before set_int_value, which clamps against it. The first item to enter an empty
    // list is selected; later ones leave the selected index as it is.
    int_max = static_cast<int32_t>(items.size());
    if (was_empty && items.size() == 1)
        set_int_value(0);
    rows_built = false;
}

void ListBox::remove_item(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(items.size()))
        return;
    items.erase(items.begin() + index);
    int_max = static_cast<int32_t>(items.size());
    // With three items and index 2 selected, removing one gives min(2, 1), so index 1 is selected.
    // Removing the last item leaves int_max at 0 and the selection at -1.
    set_int_value(std::min(int_value, int_max - 1));
    rows_built = false;
}

void ListBox::insert_item(int32_t index, const core::EngineString& item)
{
    const bool was_empty = items.empty();
    const int32_t at = std::clamp(index, 0, static_cast<int32_t>(items.size()));
    items.insert(items.begin() + at, item);
    after_count_change(was_empty);
}

void ListBox::add_item(const core::EngineString& item)
{
    const bool was_empty = items.empty();
    items.push_back(item);
    after_count_change(was_empty);
}

void ListBox::set_item_text(int32_t index, const core::EngineString& item)
{
    if (items.empty())
        return;
    // std::clamp needs a lower bound no greater than the upper one, hence the inner max when
    // int_max is not above int_min. The second clamp then holds the index to the real items.
    index = std::clamp(index, int_min, std::max(int_min, int_max - 1));
    index = std::clamp(index, 0, static_cast<int32_t>(items.size()) - 1);
    items[static_cast<size_t>(index)] = item;
    rows_built = false;
}

}  // namespace zyn::ui
