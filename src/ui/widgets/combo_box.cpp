/*
 * Shows the chosen item on a button and opens a list of all items as a separate top-level widget.
 * A press builds that popup from the item strings and item meshes and links its container to the
 * combo box; when the popup closes, the activation event comes back through on_input and the three
 * popup pointers are cleared. Those pointers only observe widgets owned elsewhere, so they must be
 * dropped together whenever the popup goes. The item functions keep int_max in step with the list,
 * since choosing a value clamps against both.
 */
#include "ui/widgets/combo_box.h"

#include <algorithm>
#include <memory>

#include "config/game_variables.h"
#include "core/math/vec3.h"
#include "resources/meshes/mesh.h"
#include "ui/widgets/arrow_selector.h"
#include "ui/widgets/popup_list.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widget_mesh_slots.h"

namespace zyn::ui {
namespace {

constexpr float kTextScalePerSize = 0.02f;
constexpr float kItemMeshHeightOfSize = 0.5f;  // the item meshes are made for twice an item's height
constexpr float kScrollingItemX = 0.01f;       // the scrolling list's items start this far in
constexpr float kScrollBarGap = 0.005f;
constexpr float kScrollBarWidth = 0.02f;
const core::Vec2 kWholeScreen{1.0f, 0.75f};

}  // namespace

// The popup belongs to the UI manager and would outlive the combo box, with its container still
// linked to it.
ComboBox::~ComboBox() { close_popup(); }

void ComboBox::update(float dt)
{
    ImageButton::update(dt);
    UiManager& ui = ui_manager();
    if (popup_panel && ui.wheel_delta != 0) {
        // The wheel scrolls the open list and no one else.
        popup_panel->scroll_by_wheel(ui.wheel_delta);
        ui.wheel_delta = 0;
    }
}

void ComboBox::set_int_value(int32_t value)
{
    // With nothing to choose from, the value is -1 and the text is blank; code that reads
    // int_value has to expect that.
    if (int_max - int_min < 1 || items.empty()) {
        int_value = -1;
        set_text(core::EngineString());
        return;
    }
    // Out-of-range values are clamped, not wrapped: with three items 7 chooses item 2.
    value = clamp_item_index(value, int_min, int_max, items.size());
    int_value = value;
    const core::EngineString shown = items[static_cast<size_t>(value)];
    set_text(shown);
}

bool ComboBox::on_input(uint32_t flags)
{
    if (flags == kInputLeftPress && !items.empty()) {
        pressed = true;
        ui_manager().play_click_sound();
        popup = open_popup();
        // The link goes on the container that holds the items, which is the popup root or, for a
        // long list, the container inside the scroll panel.
        item_container->linked_widget = this;
    } else if (flags == kEventActivated) {
        // The popup has closed (the UI manager deleted it) and reported.
        pressed = false;
        // The popup must be forgotten without deleting it, or close_popup() would later delete it
        // a second time.
        popup = nullptr;
        item_container = nullptr;
        popup_panel = nullptr;
    }
    return Widget::on_input(flags);
}

void ComboBox::set_size(core::Vec2 new_size)
{
    // The ratio needs the old size, so the member is overwritten only further down.
    rescale_slot_meshes(*this, {kButtonUpSlot, kButtonDownSlot, kButtonHighlightSlot}, size, new_size);
    fit_extent_to_meshes();
    set_text_offset(core::Vec2(new_size.x * text_offset_factors.x, new_size.y * text_offset_factors.y));
    // This replaces the extent taken from the meshes just above, so the configured button size
    // decides in the end.
    set_extent(core::Vec2(new_size.x * config::get_game_variable_float("combobox_button_size_x", 0.0f),
                          new_size.y * config::get_game_variable_float("combobox_button_size_y", 0.0f)));
    set_text_scale(new_size * kTextScalePerSize);
    size = new_size;
    rebuild_text();
    // The copy keeps the argument apart from the member that set_text may overwrite.
    const core::EngineString own = text;
    set_text(own);
}

void ComboBox::set_alpha(uint32_t alpha)
{
    set_slot_meshes_alpha(*this, {kButtonUpSlot, kButtonDownSlot, kButtonHighlightSlot}, alpha);
    Widget::set_alpha(alpha);
}

void ComboBox::close_popup()
{
    if (popup)
        delete_top_level(popup);
    // The container and the panel live inside the popup, so their pointers go with it.
    popup = nullptr;
    item_container = nullptr;
    popup_panel = nullptr;
    pressed = false;  // shows closed again
}

void ComboBox::set_item_mesh(int32_t slot, resources::Mesh* mesh)
{
    // Only the pointer is kept, so the mesh must stay alive as long as popups may be opened; slots
    // out of range are ignored.
    if (slot >= 0 && slot < kMeshSlots)
        item_meshes[static_cast<size_t>(slot)] = mesh;
}

void ComboBox::shrink_text_for(const core::EngineString& item)
{
    // The qualification is needed: the class has a member called item_text_scale, which would hide
    // the function.
    const float s = zyn::ui::item_text_scale(item);
    if (s < text_scale.x)
        set_text_scale(core::Vec2(s, s));
}

void ComboBox::count_new_item()
{
    ++int_max;
    if (items.size() == 1)
        set_int_value(0);
}

void ComboBox::add_item(const core::EngineString& item)
{
    shrink_text_for(item);
    items.push_back(item);
    count_new_item();
}

void ComboBox::insert_item(int32_t index, const core::EngineString& item)
{
    shrink_text_for(item);
    const int32_t at = std::clamp<int32_t>(index, 0, static_cast<int32_t>(items.size()));
    items.insert(items.begin() + at, item);
    count_new_item();
}

void ComboBox::remove_item(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(items.size()))
        return;
    items.erase(items.begin() + index);
    const int32_t old_max = int_max;
    // int_max has to drop first because set_int_value clamps against it. The last index left is
    // old_max - 2: of three items with item 2 chosen, removing one gives min(1, 2) = 1. Removing
    // the only item leads to the empty case, value -1.
    --int_max;
    set_int_value(std::min(old_max - 2, int_value));
}

void ComboBox::clear_items()
{
    items.clear();
    int_max = 0;
    int_value = 0;
}

void ComboBox::set_item_text(int32_t index, const core::EngineString& item)
{
    if (items.empty())
        return;
    shrink_text_for(item);
    // The index is clamped to the nearest item, and the button's text follows only if that item is
    // the chosen one.
    const int32_t at = clamp_item_index(index, int_min, int_max, items.size());
    items[static_cast<size_t>(at)] = item;
    if (at == int_value)
        set_text(item);
}

// The popup covers the screen; the list scrolls in a panel from the
// screen's bottom up to the box, its bar beside it.
WidgetContainer& ComboBox::build_scrolling_list(ScreenRoot& root, core::Vec2 at, core::Vec2 list_size)
{
    root.set_position(core::Vec2());
    root.set_extent(kWholeScreen);
    auto list = std::make_unique<WidgetContainer>(core::EngineString("combo_container"));
    list->set_position(at);
    list->set_extent(list_size);
    // The reference stays good after the move below, which passes on ownership but leaves the
    // widget where it is.
    WidgetContainer& items_list = *list;
    // at.y is negative here, so the sum is the box's own height on the screen: ten rows of 0.03
    // under a box at 0.2 give at.y = -0.1 and a room of 0.3 - 0.1 = 0.2.
    const float room = list_size.y + at.y;  // below the box
    ScrollBar& bar = create_scroll_bar_at(root, at.x + list_size.x + kScrollBarGap, 0.0f, kScrollBarWidth, room);
    // The panel starts 0.01 left of the list and is 0.02 wider; open_popup() moves the items 0.01
    // in, so they line up with at.x again.
    std::unique_ptr<ScrollPanel> panel = create_scroll_panel_at(std::move(list),
                                                                core::Vec2(at.x - kScrollingItemX, 0.0f),
                                                                core::Vec2(list_size.x + 2.0f * kScrollingItemX, room),
                                                                &bar);
    popup_panel = &static_cast<ScrollPanel&>(root.add_child(std::move(panel)));
    return items_list;
}

ScreenRoot* ComboBox::open_popup()
{
    const int32_t n = static_cast<int32_t>(items.size());
    const float h = item_height * size.y, w = popup_width * size.x;
    const float x = position.x + popup_offset_x * size.x;
    const float list_height = static_cast<float>(n) * h;
    const float y = position.y - list_height;  // the list hangs below the box

    auto made = std::make_unique<ScreenRoot>(core::EngineString("combo_popup"));
    made->close_on_outside_click = true;
    made->set_position(core::Vec2(x, y));
    made->set_extent(core::Vec2(w, list_height));
    ScreenRoot& root = static_cast<ScreenRoot&>(ui_manager().add_top_level(std::move(made)));
    item_container = &root;
    float item_x = 0.0f;
    // A negative y means the list would run past the screen's bottom edge, so it has to scroll;
    // otherwise the items go straight into the root.
    if (y < 0.0f) {
        item_container = &build_scrolling_list(root, core::Vec2(x, y), core::Vec2(w, list_height));
        item_x = kScrollingItemX;
    }
    report_chosen_item_on_close(*item_container);

    const PopupItemText look{kDefaultTextFlags, core::Vec2(item_text_scale.x * size.x, item_text_scale.y * size.y),
                             core::Vec2(item_text_offset.x * size.x, item_text_offset.y * size.y)};
    const core::Vec3 mesh_scale(size.x, kItemMeshHeightOfSize * size.y, 1.0f);
    for (int32_t i = 0; i < n; ++i) {
        ImageButton& item = add_popup_item(*item_container, core::Vec2(item_x, static_cast<float>(i) * h),
                                           core::Vec2(w, h), look, items[static_cast<size_t>(i)]);
        for (int32_t slot : {kButtonUpSlot, kButtonDownSlot, kButtonHighlightSlot}) {
            if (const resources::Mesh* source = item_meshes[static_cast<size_t>(slot)]) {
                // Each row scales a copy of its own; scaling the source would add up over the rows
                // and over later openings. A slot without a source mesh is left alone.
                std::unique_ptr<resources::Mesh> copy = source->create_copy();
                copy->scale_axes(mesh_scale, false, 1.0f);
                item.set_mesh(slot, std::move(copy));
            }
        }
    }
    return &root;
}

}  // namespace zyn::ui
