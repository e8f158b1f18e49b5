/*
 * Keeps ownership of widgets and hands out raw pointers to them. A widget made without a parent
 * waits in the unparented list until add_child moves it under one; screen roots go to the
 * top-level list, which the frame submission walks, so a waiting widget is not drawn. The setters
 * write straight into the widget and do nothing for a null one. Message history and tooltip lines
 * are plain text lists, apart from the widgets.
 */
#include "ui/ui_widgets.h"

#include <algorithm>

#include "ui/widget.h"

UiWidgets& ui_widgets()
{
    static UiWidgets widgets;
    return widgets;
}

UiWidgets::UiWidgets() = default;
UiWidgets::~UiWidgets() = default;

// Destroys the waiting widgets along with the screens, so pointers to either dangle afterwards.
// Message history and tooltip state survive.
void UiWidgets::reset()
{
    m_top_level.clear();
    m_unparented.clear();
}

Widget* UiWidgets::create_screen_root(const char* name, bool with_background)
{
    // The background mesh "load_window" comes with the resources, which are not read yet.
    (void)with_background;
    auto root = std::make_unique<Widget>();
    root->name = name;
    root->width = 1.0f;
    root->height = 1.0f;
    m_top_level.push_back(std::move(root));
    return m_top_level.back().get();
}

Widget* UiWidgets::create_progress_bar(Widget* parent, float x, float y, float width, float height)
{
    auto bar = std::make_unique<Widget>();
    bar->x = x;
    bar->y = y;
    bar->width = width;
    bar->height = height;
    // Taken before the move below, which leaves bar null.
    Widget* made = bar.get();
    if (parent)
        parent->children.push_back(std::move(bar));
    else
        m_unparented.push_back(std::move(bar));
    return made;
}

Widget* UiWidgets::create_plain_widget()
{
    m_unparented.push_back(std::make_unique<Widget>());
    return m_unparented.back().get();
}

Widget* UiWidgets::create_image_widget(Widget* parent, const char* layout_name, const char* mesh_name)
{
    // Its place comes from the game variables of the layout name once the layout is built.
    (void)mesh_name;
    // Reuses the progress bar's ownership handling: with a null parent the image waits for
    // add_child.
    Widget* image = create_progress_bar(parent, 0.0f, 0.0f, 0.0f, 0.0f);
    image->name = layout_name;
    return image;
}

void UiWidgets::add_child(Widget* parent, Widget* child)
{
    if (!parent || !child)
        return;
    const auto found = std::find_if(m_unparented.begin(), m_unparented.end(),
                                    [&](const std::unique_ptr<Widget>& w) { return w.get() == child; });
    // Only a waiting widget can be added. One that already has a parent, or is a screen root,
    // stays where it is.
    if (found == m_unparented.end())
        return;
    // The move leaves a null entry in the list, which the erase then removes; the child's address
    // does not change.
    parent->children.push_back(std::move(*found));
    m_unparented.erase(found);
}

void UiWidgets::set_position(Widget* widget, float x, float y)
{
    if (!widget)
        return;
    widget->x = x;
    widget->y = y;
}

void UiWidgets::set_extent(Widget* widget, float width, float height)
{
    if (!widget)
        return;
    widget->width = width;
    widget->height = height;
}

void UiWidgets::set_text_scale(Widget* widget, float x, float y)
{
    if (!widget)
        return;
    widget->text_scale_x = x;
    widget->text_scale_y = y;
}

void UiWidgets::set_text(Widget* widget, const EngineString& text)
{
    if (widget)
        widget->text = text;
}

void UiWidgets::set_text_flags(Widget* widget, uint32_t flags)
{
    if (widget)
        widget->text_flags = flags;
}

void UiWidgets::set_text_color(Widget* widget, uint32_t argb)
{
    if (widget)
        widget->text_color = argb;
}

void UiWidgets::set_value(Widget* widget, float value)
{
    if (widget)
        widget->value = value;
}

void UiWidgets::set_mesh(Widget* widget, int32_t slot, std::shared_ptr<Mesh> mesh)
{
    if (widget && slot >= 0 && slot < Widget::kMeshSlots)
        widget->meshes[slot] = std::move(mesh);
}

std::shared_ptr<Mesh> UiWidgets::get_mesh(Widget* widget, int32_t slot)
{
    if (!widget || slot < 0 || slot >= Widget::kMeshSlots)
        return nullptr;
    return widget->meshes[slot];
}

// The frame-corner meshes and the black quad need the resources, which are not read yet.
void UiWidgets::build_frame_meshes() {}
void UiWidgets::build_black_quad() {}

void UiWidgets::display_message(const EngineString& text, uint32_t argb)
{
    // The colour is written as a signed number, so 0xFFFFFFFF gives "<c=-1>" before the text.
    m_history.push_back(EngineString::format("<c=%d>%s", static_cast<int32_t>(argb), text.c_str()));
    // One line comes in per call, so dropping one is enough: the 101st message pushes out the
    // oldest.
    if (static_cast<int32_t>(m_history.size()) > kMessageHistoryLength)
        m_history.erase(m_history.begin());
}

void UiWidgets::reset_tooltip(bool clear_lines)
{
    m_tooltip_visible = false;
    if (clear_lines)
        m_tooltip_lines.clear();
}
