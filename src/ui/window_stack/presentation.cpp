#include "ui/window_stack/presentation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/context/script_registers.h"
#include "core/math/vec2.h"
#include "core/tasks/game_clock.h"
#include "resources/meshes/mesh.h"
#include "script/records/presentation_kind.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget_container.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/number_box.h"
#include "ui/widget_kinds.h"
#include "ui/widgets/scroll_panel.h"

namespace zyn::ui {

namespace {

// What reg1 says about the mouse.
constexpr int64_t kMouseEntered = 0;
constexpr int64_t kMouseLeft = 1;
constexpr int64_t kLeftButton = 0;
constexpr int64_t kRightButton = 1;
constexpr int64_t kMiddleButton = 2;

// A scroll panel farther than this (squared) from the mouse takes no wheel.
constexpr float kFarthestPanel = 1e10f;

// Vertex-animated meshes of an overlay loop through these key times each second.
constexpr float kMeshAnimationStart = 100.0f;
constexpr float kMeshAnimationSpan = 40.0f;

constexpr const char* kRootSuffix = "_presentation";

Presentation* g_running = nullptr;

// Distance from the mouse to [low, high) along one axis; 0 inside.
float axis_distance(float mouse, float low, float high)
{
    if (low <= mouse && mouse < high)
        return 0.0f;
    return std::min(std::fabs(mouse - high), std::fabs(mouse - low));
}

void animate_meshes(Widget& widget)
{
    if (!widget.animate_meshes)
        return;
    const float t = std::fmod(core::get_clock_seconds_wrapped(core::kApplicationClock), 1.0f);
    for (const std::unique_ptr<resources::Mesh>& mesh : widget.meshes) {
        if (mesh && mesh->has_vertex_animation())
            mesh->set_vertex_anim_time(kMeshAnimationStart + kMeshAnimationSpan * t);  // held at the last key
    }
}

// reg1 or string register 0 for a value change; other kinds, and buttons
// that are no toggles, leave both as they were.
void report_value(const Widget& widget, core::ScriptRegisters& registers)
{
    switch (widget.get_kind()) {
    case kSliderKind:
    case kProgressBarKind:
        registers.registers[1] = static_cast<int32_t>(widget.get_float_value());  // toward zero
        break;
    case kComboBoxKind:
    case NumberBox::kKind:
    case ListBox::kKind:
    case kArrowSelectorKind:
        registers.registers[1] = widget.get_int_value();
        break;
    case FocusWidget::kKind:
    case TextBox::kKind:
        registers.string_registers[0] = widget.get_text();
        break;
    case kMeshButtonKind:
    case kTextButtonKind:
        if (const auto* button = dynamic_cast<const ImageButton*>(&widget); button && button->is_toggle())
            registers.registers[1] = button->get_int_value() != 0 ? 1 : 0;
        break;
    default:
        break;
    }
}

}  // namespace

Presentation* running_presentation() { return g_running; }

void set_running_presentation(Presentation* presentation) { g_running = presentation; }

Presentation::Presentation() : start_time(core::clock_ticks[core::kApplicationClock]) {}

Presentation::~Presentation()
{
    if (g_running == this)
        g_running = nullptr;
}

void Presentation::start(WidgetContainer& host, int32_t id, const std::vector<Presentation*>* host_list)
{
    stop();
    // A name the module lacks resolves to -1 (logged when the file was
    // read); an id past the registry has no record to show either.
    if (id < 0 || id >= script::presentation_count())
        return;
    container_overlay = -1;
    kind_id = id;
    flags = script::find_presentation(id)->flags;

    auto made = std::make_unique<WidgetContainer>(host.name.concat_cstr(kRootSuffix));
    made->set_extent(host.extent_max);
    made->relative_position = host.position;
    const bool hosted_low = host_list != nullptr && (flags & script::kPresentationReadOnly) != 0;
    made->child_depth_offset = hosted_low ? kHostedDepth : kDefaultDepth;
    root = static_cast<WidgetContainer*>(&host.add_child(std::move(made)));
    // The record's background mesh names a meshes.txt record; the module's
    // mesh records are not read, so no presentation shows one.

    set_running_presentation(this);
    start_time = core::clock_ticks[clock];
    run_triggers(kPresentationLoadCode);
}

void Presentation::stop()
{
    g_running = nullptr;
    overlays.clear();
    detached_overlays.clear();
    if (!root)
        return;
    WidgetContainer* const dying = root;
    root = nullptr;
    dying->delete_children();
    if (auto* parent = dynamic_cast<WidgetContainer*>(dying->parent))
        (void)parent->remove_child(dying, true);
    else
        delete dying;
}

float Presentation::elapsed_seconds() const
{
    const auto ticks = static_cast<int64_t>(core::clock_ticks[clock] - start_time);
    return static_cast<float>(ticks) / static_cast<float>(core::kClockTicksPerUnit);
}

void Presentation::run_triggers(int32_t code)
{
    // Held for the run: a script may take the record out of the registry.
    const std::shared_ptr<script::PresentationKind> kind = script::share_presentation(kind_id);
    if (kind)
        kind->triggers.process(code);
}

void Presentation::update()
{
    if (kind_id < 0)
        return;
    constexpr float kMillisecondsPerSecond = 1000.0f;
    constexpr float kLongest = static_cast<float>(std::numeric_limits<int32_t>::max());
    const float milliseconds = std::clamp(elapsed_seconds() * kMillisecondsPerSecond, -kLongest, kLongest);
    core::script_registers().registers[0] = static_cast<int32_t>(milliseconds);
    run_triggers(kPresentationFrameCode);

    if (const int32_t wheel = ui_manager().wheel_delta; wheel != 0)
        scroll_nearest_panel(wheel);
    // Triggers may add overlays (the size is read on every pass) or stop
    // the presentation (the list empties).
    for (size_t i = 0; i < overlays.size(); ++i)
        handle_overlay_events(static_cast<int32_t>(i));
}

void Presentation::scroll_nearest_panel(int32_t wheel)
{
    const core::Vec2 mouse = ui_manager().mouse_position;
    ScrollPanel* nearest = nullptr;
    float nearest_distance = kFarthestPanel;
    for (Widget* widget : overlays) {
        if (widget->get_kind() != ScrollPanel::kKind)
            continue;
        const float dx = axis_distance(mouse.x, widget->position.x + widget->extent_min.x,
                                       widget->position.x + widget->extent_max.x);
        const float dy = axis_distance(mouse.y, widget->position.y + widget->extent_min.y,
                                       widget->position.y + widget->extent_max.y);
        const float distance = dx * dx + dy * dy;
        if (distance < nearest_distance) {
            nearest = static_cast<ScrollPanel*>(widget);
            nearest_distance = distance;
        }
    }
    if (nearest)
        nearest->scroll_by_wheel(wheel);
}

void Presentation::handle_overlay_events(int32_t index)
{
    const auto i = static_cast<size_t>(index);
    core::ScriptRegisters& registers = core::script_registers();
    // Looked up again after every run: a trigger that stops the
    // presentation deletes the overlay with the root.
    auto overlay = [this, i]() -> Widget* { return i < overlays.size() ? overlays[i] : nullptr; };
    auto raise = [&](uint32_t event, int64_t value, int32_t code) {
        Widget* widget = overlay();
        if (!widget || !widget->take_event(event))
            return;
        registers.registers[0] = index;
        registers.registers[1] = value;
        run_triggers(code);
    };

    if (Widget* widget = overlay())
        animate_meshes(*widget);
    raise(kInputMouseEnter, kMouseEntered, kPresentationHoverCode);
    raise(kInputMouseLeave, kMouseLeft, kPresentationHoverCode);
    if (Widget* widget = overlay(); widget && widget->take_event(kEventActivated)) {
        registers.registers[0] = index;
        report_value(*widget, registers);
        run_triggers(kPresentationValueCode);
    }
    raise(kInputLeftPress, kLeftButton, kPresentationPressCode);
    raise(kInputRightPress, kRightButton, kPresentationPressCode);
    raise(kInputMiddlePress, kMiddleButton, kPresentationPressCode);
}

WidgetContainer* Presentation::current_container() const
{
    if (!root)
        return nullptr;
    // A current container that is no scroll panel (or has no content yet) leaves new overlays in the root.
    if (container_overlay >= 0 && container_overlay < overlay_count()) {
        if (auto* panel = dynamic_cast<ScrollPanel*>(get_overlay(container_overlay)); panel && panel->content)
            return panel->content;
    }
    return root;
}

int32_t Presentation::list_overlay(Widget& widget)
{
    overlays.push_back(&widget);
    return overlay_count() - 1;
}

int32_t Presentation::add_overlay(std::unique_ptr<Widget> widget)
{
    WidgetContainer* parent = current_container();
    if (!parent || !widget)
        return -1;
    return list_overlay(parent->add_child(std::move(widget)));
}

}  // namespace zyn::ui
