/*
 * Lays out two arrow buttons around a title panel and moves a chosen index through a list of
 * strings. Setting the size throws the children away and builds them again from the item list and
 * int_value, which outlive them. A left press is tested against the arrows, turned into a step,
 * passed through the wrapping setter and then announced as an activation. Adding items raises
 * int_max along with the list, and the index clamp used for replacing an item relies on that.
 */
#include "ui/widgets/arrow_selector.h"

#include <algorithm>
#include <memory>

#include "resources/meshes/mesh.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/widget_factories.h"

namespace zyn::ui {
namespace {

constexpr float kItemTextScale = 0.02f;
constexpr float kEstimatedGlyphWidth = 0.39f;  // of the text scale, per character
constexpr float kItemRoom = 0.21f;
constexpr float kUnit = 0.04f;       // the selector's height at size 1
constexpr float kArrowWidth = 1.1f;  // in units
constexpr float kRightArrowX = 7.1f;
constexpr float kTitleWidth = 6.0f;
constexpr float kTitleOffsetX = 0.472f;
constexpr float kTitleOffsetY = 0.35f;
constexpr float kTitleTextWidth = 5.528f;
constexpr float kTitleTextHeight = 0.707f;
// 8.2 units, two text scales to the unit: the right arrow's start at 7.1 plus its width of 1.1. At
// size 1 that makes 0.02 * 16.4 = 0.328 across and 0.02 * 2 = 0.04 in height, which is kUnit.
constexpr float kWidthInTextScales = 8.2f * 2.0f;
constexpr float kHeightInTextScales = 2.0f;

}  // namespace

float item_text_scale(const core::EngineString& item)
{
    // 26 characters are estimated at 0.2028 and keep the scale 0.02; 40 come to 0.312 and take
    // 0.21 / 0.312 * 0.02, about 0.0135.
    const float a = static_cast<float>(item.count_utf8_chars()) * kItemTextScale * kEstimatedGlyphWidth;
    return a > kItemRoom ? kItemRoom / a * kItemTextScale : kItemTextScale;
}

void ArrowSelector::set_size(core::Vec2 new_size)
{
    delete_children();
    // The children are gone, so the pointers are cleared before the calls below can reach code
    // that tests them; build() sets them again.
    left_arrow = right_arrow = nullptr;
    title = nullptr;
    set_text_scale(new_size * kItemTextScale);
    // build() reads the size from this member, so it has to be stored first.
    size = new_size;
    rebuild_text();
    set_extent(core::Vec2(kItemTextScale * new_size.y * kWidthInTextScales,
                          kItemTextScale * new_size.y * kHeightInTextScales));
    build();
}

ImageButton& ArrowSelector::create_arrow_button(core::Vec2 at, bool left, core::Vec2 extent)
{
    auto button = std::make_unique<ImageButton>();
    button->set_position(at);
    button->set_extent(extent);
    button->set_mesh_fitted_to_widget(kButtonUpSlot, copy_ui_mesh(core::EngineString(left ? "cb_ui_comp_arrow_l_d"
                                                                                          : "cb_ui_comp_arrow_r_d")));
    button->set_mesh_fitted_to_widget(kButtonDownSlot, copy_ui_mesh(core::EngineString(left ? "cb_ui_comp_arrow_l_p"
                                                                                            : "cb_ui_comp_arrow_r_p")));
    button->set_mesh_fitted_to_widget(kButtonHighlightSlot,
                                      copy_ui_mesh(core::EngineString(left ? "cb_ui_comp_arrow_l_hl"
                                                                           : "cb_ui_comp_arrow_r_hl")));
    return static_cast<ImageButton&>(add_child(std::move(button)));
}

void ArrowSelector::build()
{
    delete_children();
    const float sx = size.x, sy = size.y;
    const core::Vec2 arrow_extent(kUnit * kArrowWidth * sx, kUnit * sy);
    // In units of kUnit the left arrow covers 0 to 1.1, the title 1.1 to 7.1 and the right arrow
    // 7.1 to 8.2, so the parts touch without overlapping.
    left_arrow = &create_arrow_button(core::Vec2(0.0f, 0.0f), true, arrow_extent);
    right_arrow = &create_arrow_button(core::Vec2(kUnit * kRightArrowX * sx, 0.0f), false, arrow_extent);
    title = &create_text_widget(*this, core::EngineString(), core::EngineString(), kUnit * kArrowWidth * sx, 0.0f,
                                kItemTextScale * sy);
    title->set_text_flags(kTextCentred);
    // The extent is set twice on purpose: the panel mesh is fitted to the full 6 units, then the
    // extent shrinks to the text's area, 6 - 0.472 = 5.528 units wide. Swapping the steps would
    // fit the panel to the smaller area.
    title->set_extent(core::Vec2(kUnit * kTitleWidth * sx, kUnit * sy));
    title->set_mesh_fitted_to_widget(0, copy_ui_mesh(core::EngineString("cb_ui_title_panel")));
    title->set_text_offset(core::Vec2(kUnit * kTitleOffsetX * sx, kUnit * kTitleOffsetY * sy));
    title->set_extent(core::Vec2(kUnit * kTitleTextWidth * sx, kUnit * kTitleTextHeight * sy));
    // A title made again keeps showing the chosen item.
    if (int_value >= 0 && int_value < static_cast<int32_t>(items.size()))
        title->set_text(items[static_cast<size_t>(int_value)]);
}

void ArrowSelector::set_int_value(int32_t value)
{
    const int32_t count = static_cast<int32_t>(items.size());
    if (count == 0)
        return;
    // This is no modulo: with three items both 3 and 7 go to item 0, and both -1 and -5 go to item
    // 2.
    if (value >= count)
        value = 0;
    else if (value < 0)
        value = count - 1;
    int_value = value;
    if (title)
        title->set_text(items[static_cast<size_t>(value)]);
}

bool ArrowSelector::on_input(uint32_t flags)
{
    // The flags must equal a left press exactly; a press combined with other bits goes to the
    // container alone.
    if (flags != kInputLeftPress)
        return WidgetContainer::on_input(flags);
    const core::Vec2 mouse = ui_manager().mouse_position;
    int32_t step = 0;
    if (left_arrow && contains_point(*left_arrow, mouse))
        step = left_decreases ? -1 : 1;
    else if (right_arrow && contains_point(*right_arrow, mouse))
        step = left_decreases ? 1 : -1;
    if (step == 0)
        return WidgetContainer::on_input(flags);
    // The value changes before the events go out, so a handler of either one finds the new item
    // chosen.
    set_int_value(int_value + step);
    if (title)
        title->raise_event(kEventActivated);
    raise_event(kEventActivated);
    WidgetContainer::on_input(flags);
    return true;
}

void ArrowSelector::disable()
{
    // The parts are null until the first build, hence the test; the selector's own bit is set in
    // either case.
    for (Widget* part : {static_cast<Widget*>(left_arrow), static_cast<Widget*>(right_arrow), title}) {
        if (part)
            part->disable();
    }
    state |= kDisabledState;
}

void ArrowSelector::enable()
{
    for (Widget* part : {static_cast<Widget*>(left_arrow), static_cast<Widget*>(right_arrow), title}) {
        if (part)
            part->enable();
    }
    state &= ~kDisabledState;
}

int32_t clamp_item_index(int32_t index, int32_t low, int32_t high, size_t count)
{
    // With low 0, high 3 and three items, 5 becomes 2 and -1 becomes 0. An empty list also gives
    // 0, which is no valid index, so callers test for emptiness first.
    index = std::max(std::min(index, high - 1), low);
    return std::max(std::min(index, static_cast<int32_t>(count) - 1), 0);
}

void ArrowSelector::shrink_text_for(const core::EngineString& item)
{
    const float s = item_text_scale(item);
    // The scale only goes down here, so a short item added after a long one does not enlarge the
    // text again.
    if (s < text_scale.x)
        set_text_scale(core::Vec2(s, s));
}

void ArrowSelector::count_new_item(const core::EngineString& item)
{
    shrink_text_for(item);
    ++int_max;
    // The item must already be in the list when this runs: a size of 1 means it is the first, and
    // it becomes the chosen one.
    if (items.size() == 1)
        set_int_value(0);
}

void ArrowSelector::add_item(const core::EngineString& item)
{
    items.push_back(item);
    count_new_item(item);
}

void ArrowSelector::insert_item(int32_t index, const core::EngineString& item)
{
    const size_t at = static_cast<size_t>(std::clamp<int32_t>(index, 0, static_cast<int32_t>(items.size())));
    items.insert(items.begin() + static_cast<ptrdiff_t>(at), item);
    count_new_item(item);
}

void ArrowSelector::clear_items()
{
    items.clear();
    int_max = 0;
    int_value = 0;
}

void ArrowSelector::set_item_text(int32_t index, const core::EngineString& item)
{
    if (items.empty())
        return;
    shrink_text_for(item);
    // An index out of range replaces the nearest item instead of being dropped.
    const int32_t at = clamp_item_index(index, int_min, int_max, items.size());
    items[static_cast<size_t>(at)] = item;
    if (at == int_value && title)
        title->set_text(item);
}

}  // namespace zyn::ui
