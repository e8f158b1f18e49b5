// The factories of value, list and scrolling widgets (value_widget_factories.h).

#include "ui/widgets/value_widget_factories.h"

#include "config/game_variables.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget_layout.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/arrow_selector.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/number_box.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/table_widget.h"
#include "ui/widgets/widget_factories.h"

namespace zyn::ui {
namespace {

// The reciprocal of 0.02, so a check box or arrow selector with text scale 0.02 gets size 1, and
// one with 0.03 gets 1.5.
constexpr float kSizePerTextScale = 50.0f;
// Sliders and combo boxes divide their text scale by this; at 0.02 the factor is 1 and the
// constants below apply as written.
constexpr float kDefaultTextScale = 0.02f;
// Sliders: the track and handle meshes per unit of scale, and the face.
constexpr float kSliderTextLift = 0.0115f;
constexpr float kSliderTrackWidth = 0.89f;
constexpr float kSliderHandleWidth = 0.95f;
constexpr float kSliderWidth = 0.22f;
// These two multiply the scale s of sliders made from a prefix or at a position, which have no
// text scale to go by.
constexpr float kPrefixSliderWidth = 0.25f;
constexpr float kPrefixSliderHeight = 0.03f;
// Combo boxes: the face per unit of scale.
constexpr float kComboTextLift = 0.0115f;
constexpr float kComboWidth = 0.22f;
constexpr float kDropMeshHeight = 0.5f;  // of the scale: the drop meshes are made twice as high
// Arrow selectors: the face per unit of size.
constexpr float kSelectorUnit = 0.04f;
// Counted in units of 0.04, so a selector of size 1 is 0.328 wide and 0.04 high.
constexpr float kSelectorWidthUnits = 8.2f;
// Scroll bars and panels.
constexpr float kFactoryBarInset = 0.2942f;
constexpr float kContainerBarWidth = 0.025f;
constexpr float kContainerBarGap = 0.01f;
// The bar's width plus one gap (0.025 + 0.01), which keeps the content clear of the bar. Change it
// together with those two.
constexpr float kContainerContentSpare = 0.035f;
// Text and number boxes.
constexpr int32_t kTextBoxMaxLength = 256;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr float kNumberArrowGap = 0.002f;
constexpr float kNumberArrowsOfScale = 0.6f;
constexpr float kNumberHeightOfScale = 1.3f;

// Exact comparison works because callers pass the literal -1. Both coordinates must be -1; a
// single -1 is an ordinary position.
bool no_geometry(float x, float y) { return x == -1.0f && y == -1.0f; }

// Hands the widget over to the parent and returns it under its own type. The cast relies on
// add_child returning the very widget it was given. The caller's pointer is empty afterwards, so
// later work has to go through the returned reference.
template <class Kind>
Kind& add(WidgetContainer& parent, std::unique_ptr<Kind> widget)
{
    return static_cast<Kind&>(parent.add_child(std::move(widget)));
}

// Scales width and height independently, which Mesh::scale with its single factor does not. When
// there is no mesh to copy the result is null, and the callers pass that on to set_mesh as it is.
std::unique_ptr<resources::Mesh> scaled_copy(const char* name, core::Vec3 scale)
{
    std::unique_ptr<resources::Mesh> copy = copy_ui_mesh(core::EngineString(name));
    if (copy)
        copy->scale_axes(scale, false, 1.0f);
    return copy;
}

// The layout of "<parent>_<name>", or the position and the text scale t.
void place_or_lay_out(Widget& widget, WidgetContainer& parent, const core::EngineString& name, float x, float y,
                      float t)
{
    // The sentinel position alone is not enough: (-1, -1) with t = 0.03 is taken as a real
    // position. Either branch has to run before a caller reads text_scale, since the factories
    // derive their sizes from it.
    if (no_geometry(x, y) && t == 0.0f) {
        apply_widget_layout(widget, layout_prefix(parent, name));
    } else {
        widget.set_position(core::Vec2(x, y));
        widget.set_text_scale(core::Vec2(t, t));
    }
}

// The track and handle of a slider of scale s (unscaled at 1).
void give_slider_meshes(Slider& slider, float s)
{
    std::unique_ptr<resources::Mesh> track = copy_ui_mesh(core::EngineString("slider_hor"));
    std::unique_ptr<resources::Mesh> handle = copy_ui_mesh(core::EngineString("handle_hor"));
    if (s != 1.0f) {
        // The raw pointers merely borrow the two meshes, so the scaling has to happen before they
        // are moved into the slider. A mesh that was not found is skipped.
        for (resources::Mesh* mesh : {track.get(), handle.get()}) {
            if (mesh)
                mesh->scale(s);
        }
    }
    // Track in slot 0 and handle in slot 4, the same slots create_slider fills.
    slider.set_mesh(0, std::move(track));
    slider.set_mesh(4, std::move(handle));
}

// The start shared by the three slider factories: value 1 and axis 0, horizontal, where the scroll
// bars use 1. Position, extent and meshes are left to the caller.
std::unique_ptr<Slider> make_slider()
{
    auto slider = std::make_unique<Slider>();
    slider->float_value = 1.0f;
    slider->margin = Slider::kDefaultMargin;
    slider->axis = 0;
    return slider;
}

std::unique_ptr<ScrollBar> make_scroll_bar()
{
    auto bar = std::make_unique<ScrollBar>();
    bar->set_standard_mesh_names(kFactoryBarInset);
    bar->axis = 1;
    return bar;
}

// Joins content and bar in a panel that is not yet in any parent. The content must not be null, as
// its name is read at once. The panel takes over the content as a child but stores the bar as a
// plain pointer, so the bar's owner must keep it alive while the panel uses it.
std::unique_ptr<ScrollPanel> make_scroll_panel(std::unique_ptr<WidgetContainer> content, ScrollBar* bar)
{
    // The name has to be read here, before the content is moved away below: content "items" gives
    // panel "items_s".
    auto panel = std::make_unique<ScrollPanel>(content->name.concat_cstr("_s"));
    panel->bars[1] = bar;
    // The child list owns the content; this member is a second, non-owning pointer to the same
    // object.
    panel->content = static_cast<WidgetContainer*>(&panel->add_child(std::move(content)));
    return panel;
}

float game_variable(const char* key) { return config::get_game_variable_float(key, 0.0f); }

// Drop lists (combo and list boxes): the child buttons' meshes and geometry.
struct DropChildMesh {
    int32_t slot;
    const char* name;
};
// Both give_combo_children and create_list_box walk this table, so a changed name or slot affects
// combo and list rows alike.
constexpr DropChildMesh kDropChildMeshes[] = {
    {kButtonUpSlot, "button_drop_child"},
    {kButtonDownSlot, "button_drop_child_clicked"},
    {kButtonHighlightSlot, "button_drop_child_hl"},
};

// One reading of the row geometry, which combo boxes spread over their popup and item fields and
// list boxes copy into their row fields.
struct DropListChild {
    core::Vec2 size;
    float x = 0.0f;
    core::Vec2 text_scale;
    core::Vec2 text_offset;
};

// The child geometry of the game variables, read in the module's order (a
// missing one is 0, without a warning); the text width divided by a.
DropListChild read_drop_list_child(float a)
{
    DropListChild child;
    child.size.x = game_variable("combobox_child_button_size_x");
    child.size.y = game_variable("combobox_child_button_size_y");
    child.x = game_variable("combobox_child_button_position_x");
    child.text_scale.y = game_variable("combobox_child_button_text_size_y");
    child.text_scale.x = game_variable("combobox_child_button_text_size_x");
    // A scale of 0 leaves the width undivided. With a = 2, a text width of 0.03 becomes 0.015. The
    // list box and create_combo_box_at also set their size.x to this same a.
    if (a != 0.0f)
        child.text_scale.x /= a;
    child.text_offset.y = game_variable("combobox_child_button_text_position_y");
    child.text_offset.x = game_variable("combobox_child_button_text_position_x");
    return child;
}

// The meshes go in as the resource manager's own pointers, not copies, so scaling one here would
// change it for its other users. Passing a = 1 keeps the text width as read.
void give_combo_children(ComboBox& box, float a)
{
    for (const DropChildMesh& child : kDropChildMeshes)
        box.set_item_mesh(child.slot, resources::resource_manager().get_mesh(core::EngineString(child.name)));
    const DropListChild child = read_drop_list_child(a);
    // The popup's width comes straight from the game variable and is not multiplied by a, unlike
    // the button's own extent in create_combo_box_at.
    box.popup_width = child.size.x;
    box.item_height = child.size.y;
    box.popup_offset_x = child.x;
    box.item_text_scale = child.text_scale;
    box.item_text_offset = child.text_offset;
}

// The drop button's own text from the game variables.
void set_drop_list_text(Widget& widget)
{
    // One variable serves both axes of the text scale, while the offset has one for each.
    const float text_size = game_variable("combobox_text_size");
    widget.set_text_offset(
        core::Vec2(game_variable("combobox_text_position_x"), game_variable("combobox_text_position_y")));
    widget.set_text_scale(core::Vec2(text_size, text_size));
}

// The button's three looks, copies scaled as given.
void give_drop_meshes(Widget& widget, core::Vec3 scale)
{
    widget.set_mesh(kButtonUpSlot, scaled_copy("button_drop", scale));
    widget.set_mesh(kButtonDownSlot, scaled_copy("button_drop_clicked", scale));
    widget.set_mesh(kButtonHighlightSlot, scaled_copy("button_drop_hl", scale));
}

}  // namespace

CheckBox& create_check_box(WidgetContainer& parent, const core::EngineString& name, const core::EngineString& text,
                           float x, float y, float t)
{
    auto box = std::make_unique<CheckBox>(name);
    place_or_lay_out(*box, parent, name, x, y, t);
    // Read back from the widget rather than from t, which is 0 when the geometry came from the
    // layout.
    box->size = box->text_scale * kSizePerTextScale;
    box->set_text(text_by_key(text));
    return add(parent, std::move(box));
}

Slider& create_slider(WidgetContainer& parent, const core::EngineString& name, float x, float y, float t)
{
    std::unique_ptr<Slider> slider = make_slider();
    place_or_lay_out(*slider, parent, name, x, y, t);
    // The vertical text scale drives everything below. With t = 0.03, d is 1.5: the face becomes
    // 0.33 wide, the text offset 0.01725, and the track is scaled by 1.335 across and 1.5 down.
    const float d = slider->text_scale.y / kDefaultTextScale;
    slider->set_text_offset(core::Vec2(0.0f, kSliderTextLift * d));
    slider->set_mesh(0, scaled_copy("slider_hor", core::Vec3(kSliderTrackWidth * d, d, 1.0f)));
    slider->set_mesh(4, scaled_copy("handle_hor", core::Vec3(kSliderHandleWidth * d, d, 1.0f)));
    // Needs both meshes in their slots. The next line keeps the height found here and replaces the
    // width with the nominal one.
    slider->fit_extent_to_meshes();
    slider->set_extent(core::Vec2(kSliderWidth * d, slider->extent_max.y));
    slider->size = core::Vec2(d, d);
    return add(parent, std::move(slider));
}

Slider& create_slider_from_prefix(WidgetContainer& parent, const core::EngineString& prefix)
{
    std::unique_ptr<Slider> slider = make_slider();
    apply_widget_layout(*slider, prefix);
    const float s = slider->extent_max.x;  // the layout's "_size_x" is a scale here
    // Overwrites the extent that s was just read from, so the order matters. A layout width of 0.8
    // gives a face of 0.2 by 0.024.
    slider->set_extent(core::Vec2(kPrefixSliderWidth * s, kPrefixSliderHeight * s));
    give_slider_meshes(*slider, s);
    return add(parent, std::move(slider));
}

// Has no layout route: (-1, -1) is a plain position here. With s = 1 the meshes keep their own
// size and the face is 0.25 by 0.03.
Slider& create_slider_at(WidgetContainer& parent, float x, float y, float s)
{
    std::unique_ptr<Slider> slider = make_slider();
    slider->set_position(core::Vec2(x, y));
    slider->set_extent(core::Vec2(kPrefixSliderWidth * s, kPrefixSliderHeight * s));
    give_slider_meshes(*slider, s);
    return add(parent, std::move(slider));
}

ArrowSelector& create_arrow_selector(WidgetContainer& parent, const core::EngineString& name, float x, float y, float t)
{
    auto selector = std::make_unique<ArrowSelector>(name);
    place_or_lay_out(*selector, parent, name, x, y, t);
    // Size and extent are in place before build() runs. For t = 0.03 the size is 1.5 and the
    // extent 0.492 by 0.06.
    selector->size = selector->text_scale * kSizePerTextScale;
    selector->set_extent(
        core::Vec2(selector->size.x * kSelectorUnit * kSelectorWidthUnits, selector->size.y * kSelectorUnit));
    selector->build();
    return add(parent, std::move(selector));
}

// Puts the bar at the container's origin and gives it no extent, so the caller has to size it.
ScrollBar& create_scroll_bar_in(WidgetContainer& container)
{
    std::unique_ptr<ScrollBar> bar = make_scroll_bar();
    bar->set_position(core::Vec2());
    return add(container, std::move(bar));
}

ScrollBar& create_scroll_bar(WidgetContainer& parent, const core::EngineString& prefix)
{
    std::unique_ptr<ScrollBar> bar = make_scroll_bar();
    // The prefix is used as passed; the parent's name is not put in front as layout_prefix does.
    apply_widget_layout(*bar, prefix);
    return add(parent, std::move(bar));
}

ScrollBar& create_scroll_bar_at(WidgetContainer& parent, float x, float y, float w, float h)
{
    std::unique_ptr<ScrollBar> bar = make_scroll_bar();
    bar->set_position(core::Vec2(x, y));
    bar->set_extent(core::Vec2(w, h));
    return add(parent, std::move(bar));
}

// The caller receives ownership and has to add the panel to a parent itself; the bar is not added
// to anything here.
std::unique_ptr<ScrollPanel> create_scroll_panel(std::unique_ptr<WidgetContainer> content,
                                                 const core::EngineString& prefix, ScrollBar* bar)
{
    std::unique_ptr<ScrollPanel> panel = make_scroll_panel(std::move(content), bar);
    apply_widget_layout(*panel, prefix);
    return panel;
}

std::unique_ptr<ScrollPanel> create_scroll_panel_at(std::unique_ptr<WidgetContainer> content, core::Vec2 position,
                                                    core::Vec2 extent, ScrollBar* bar)
{
    std::unique_ptr<ScrollPanel> panel = make_scroll_panel(std::move(content), bar);
    panel->set_position(position);
    panel->set_extent(extent);
    // Comes last, once the content and the final extent are known.
    panel->update_scroll_bars();
    return panel;
}

ScrollPanel& create_scrolled_container(WidgetContainer& parent, const core::EngineString& name, float x, float y,
                                       float w, float h)
{
    // Named after the parent and not after the name argument, so two scrolled containers in one
    // parent carry the same panel name.
    auto panel = std::make_unique<ScrollPanel>(parent.name.concat_cstr("_vs"));
    if (no_geometry(x, y) && w == 0.0f && h == 0.0f) {
        apply_widget_layout(*panel, layout_prefix(parent, name));
    } else {
        panel->set_position(core::Vec2(x, y));
        panel->set_extent(core::Vec2(w, h));
    }
    // Taken after either branch, so the bar and the content are derived alike from a layout's
    // extent and an explicit one. For 0.5 by 0.4 the bar sits at (0.475, 0.01), 0.025 by 0.38, and
    // the content is 0.465 wide.
    const core::Vec2 extent = panel->extent_max;
    // The bar becomes the panel's own child, placed in the panel's coordinates; make_scroll_panel
    // instead borrows a bar from outside.
    panel->bars[1] = &create_scroll_bar_at(*panel, extent.x - kContainerBarWidth, kContainerBarGap, kContainerBarWidth,
                                           extent.y - 2.0f * kContainerBarGap);
    auto content = std::make_unique<WidgetContainer>(name.concat_cstr("_t_c"));
    content->set_position(core::Vec2());
    // Height 0 because there are no rows yet; whoever fills the content has to set the height and
    // update the bars again.
    content->set_extent(core::Vec2(extent.x - kContainerContentSpare, 0.0f));
    panel->content = &add(*panel, std::move(content));
    ScrollPanel& added = add(parent, std::move(panel));
    added.update_scroll_bars();
    return added;
}

// The rows of the drop list: the child-button meshes (the resource's own,
// not copies) and the child geometry of the game variables.
ListBox& create_list_box(WidgetContainer& parent, const core::EngineString& text, float x, float y, float a)
{
    auto list = std::make_unique<ListBox>(core::EngineString("list_box"));
    list->set_position(core::Vec2(x, y));
    for (const DropChildMesh& child : kDropChildMeshes)
        list->set_row_mesh(child.slot, resources::resource_manager().get_mesh(core::EngineString(child.name)));
    // The extent is the plain button size; a goes into the size and the row text width below.
    list->set_extent(core::Vec2(game_variable("combobox_button_size_x"), game_variable("combobox_button_size_y")));
    const DropListChild child = read_drop_list_child(a);
    list->row_size = child.size;
    list->row_x = child.x;
    list->row_text_scale = child.text_scale;
    list->row_text_offset = child.text_offset;
    set_drop_list_text(*list);
    list->set_text(text);
    list->size = core::Vec2(a, 1.0f);
    return add(parent, std::move(list));
}

ComboBox& create_combo_box(WidgetContainer& parent, const core::EngineString& name, float x, float y, float t)
{
    auto box = std::make_unique<ComboBox>();
    place_or_lay_out(*box, parent, name, x, y, t);
    // As with sliders, the vertical text scale decides: t = 0.03 gives c = 1.5, drop meshes scaled
    // by 1.5 and 0.75, and a face 0.33 wide.
    const float c = box->text_scale.y / kDefaultTextScale;
    box->set_text_offset(core::Vec2(0.0f, kComboTextLift * c));
    give_drop_meshes(*box, core::Vec3(c, kDropMeshHeight * c, 1.0f));
    // The meshes must be set first. The height found here stays, and the width is replaced on the
    // next line.
    box->fit_extent_to_meshes();
    box->set_extent(core::Vec2(kComboWidth * c, box->extent_max.y));
    box->size = core::Vec2(c, c);
    // A factor of 1 leaves the row text width as the game variables give it, whatever c is.
    give_combo_children(*box, 1.0f);
    return add(parent, std::move(box));
}

ComboBox& create_combo_box_at(WidgetContainer& parent, const core::EngineString& text, float x, float y, float a)
{
    auto box = std::make_unique<ComboBox>();
    box->set_position(core::Vec2(x, y));
    // Stretches sideways by a and leaves the height factor at 0.5, matching the extent, where a
    // multiplies the width alone.
    give_drop_meshes(*box, core::Vec3(a, kDropMeshHeight, 1.0f));
    box->set_extent(core::Vec2(game_variable("combobox_button_size_x") * a, game_variable("combobox_button_size_y")));
    give_combo_children(*box, a);
    set_drop_list_text(*box);
    box->set_text(text);
    box->size = core::Vec2(a, 1.0f);
    return add(parent, std::move(box));
}

TextBox& create_text_box(WidgetContainer& parent, const core::EngineString& name, const core::EngineString& text,
                         float x, float y, float w, float t, uint32_t text_flags)
{
    auto box = std::make_unique<TextBox>();
    box->max_length = kTextBoxMaxLength;
    box->mesh_visible[TextBox::kLeftCapSlot] = box->mesh_visible[TextBox::kRightCapSlot] = true;
    // The colours are set before the layout is applied, so anything the layout sets itself takes
    // precedence.
    box->set_text_color(kWhite);
    box->set_highlight_text_color(kWhite);
    if (no_geometry(x, y) && w == 0.0f && t == 0.0f) {
        apply_widget_layout(*box, layout_prefix(parent, name));
    } else {
        box->set_position(core::Vec2(x, y));
        // The single-line flag is added to whatever the caller asks for.
        box->set_text_flags(text_flags | kTextSingleLine);
        box->set_text_scale(core::Vec2(t, t));
        // Must follow the text scale, from which set_width derives the frame. With t = 0.02 and w
        // = 0.3 the height is 0.026, each cap 0.0065 wide and the extent 0.294.
        box->set_width(w);
    }
    box->set_text(text_by_key(text));
    return add(parent, std::move(box));
}

// The arrows and the height follow the box's width and text scale after
// its geometry, so a box from the layout keeps the layout's width.
NumberBox& create_number_box(WidgetContainer& parent, const core::EngineString& name, int32_t minimum, int32_t maximum,
                             float x, float y, float w, float t)
{
    auto box = std::make_unique<NumberBox>(name);
    box->set_text_color(kBlack);
    box->set_highlight_text_color(kBlack);
    box->int_min = minimum;
    box->int_max = maximum;
    if (no_geometry(x, y) && w == 0.0f && t == 0.0f) {
        apply_widget_layout(*box, layout_prefix(parent, name));
    } else {
        box->set_position(core::Vec2(x, y));
        box->set_text_flags(kTextSingleLine);
        box->set_text_scale(core::Vec2(t, t));
        // The height of 0 is provisional; the last set_extent below supplies the real one.
        box->set_extent(core::Vec2(w, 0.0f));
    }
    // Saved before the extent is widened. With w = 0.1 and t = 0.02 the final box is 0.1 + 0.002 +
    // 0.012 = 0.114 wide and 0.026 high.
    const float width = box->extent_max.x, scale = box->text_scale.x;
    // Runs while the extent still has the bare field width, without the room for the arrows.
    box->setup();
    box->set_extent(core::Vec2(width + kNumberArrowGap + kNumberArrowsOfScale * scale, kNumberHeightOfScale * scale));
    return add(parent, std::move(box));
}

TableWidget& create_table(WidgetContainer& parent, const core::EngineString& name, float x, float y, float w, float h,
                          float t, float frame_thickness)
{
    auto table = std::make_unique<TableWidget>(name);
    table->set_text_color(kBlack);
    table->set_highlight_text_color(kBlack);
    // All six values must be at their defaults; a frame thickness alone is enough to select the
    // explicit geometry.
    if (no_geometry(x, y) && w == 0.0f && h == 0.0f && t == 0.0f && frame_thickness == 0.0f) {
        apply_widget_layout(*table, layout_prefix(parent, name));
    } else {
        table->set_position(core::Vec2(x, y));
        table->set_text_flags(kTextSingleLine);
        table->set_text_scale(core::Vec2(t, t));
        table->set_extent(core::Vec2(w, h));
        // Assigned on this branch alone; on the layout branch the argument is 0 and is not written
        // to the table.
        table->frame_thickness = frame_thickness;
    }
    return add(parent, std::move(table));
}

}  // namespace zyn::ui
