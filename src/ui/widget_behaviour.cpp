// What a widget does every frame and on every input: the six timed linear
// animations, drawing its mesh slots, the tooltip's hover and hide, click
// timing and its own double press, raising events and the value step.

#include <cmath>

#include "core/math/position.h"
#include "resources/meshes/mesh.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"

namespace zyn::ui {

namespace {

constexpr float kTooltipDelay = 1.0f;             // seconds of hovering before a tooltip shows
constexpr float kTooltipFollowSeconds = 0.1001f;  // another tooltip shown or cleared this recently: at once
constexpr float kDoublePressSeconds = 0.4f;
constexpr float kTooltipTextScale = 0.02f;
const core::Vec2 kTooltipMouseGap{0.01f, 0.01f};
constexpr uint32_t kDisabledAlphaMask = 0x77FFFFFF;
constexpr float kCaretGapOfScale = 0.1f;  // slot 8 sits this far left of the text's end
constexpr float kShortTextOfScale = 0.2f;

// A fractional part above 0.5 rounds up, exactly 0.5 down.
int32_t round_half_down(float x)
{
    // Working from the floor keeps the result right for negative input too. 63.75 gives 64, while
    // 127.5 gives 127.
    const float whole = std::floor(x);
    return static_cast<int32_t>(whole) + (x - whole > 0.5f ? 1 : 0);
}

// Linear blend over t of d seconds: from 0 to 255 with t = 0.5 and d = 2 it gives 255 * 0.5 / 2 =
// 63.75. d must not be 0; update calls this only while t is still below d.
float mix(float start, float target, float t, float d) { return (start * (d - t) + target * t) / d; }

// Blends one byte of a packed colour and leaves it at its own place, so the results can be ORed
// together. With shift 8, a start byte of 0x00 and a target byte of 0xFF, halfway is 127.5,
// rounded to 127, which returns 0x7F00. Shift 0 serves plain 0..255 values such as the alphas.
uint32_t mix_byte(uint32_t start, uint32_t target, int32_t shift, float t, float d)
{
    const float a = static_cast<float>((start >> shift) & 0xFF), b = static_cast<float>((target >> shift) & 0xFF);
    return static_cast<uint32_t>(round_half_down(mix(a, b, t, d)) & 0xFF) << shift;
}

// The top byte of the result is 0: the alpha that comes along in a start colour copied from color
// or highlight_color takes no part.
uint32_t mix_rgb(uint32_t start, uint32_t target, float t, float d)
{
    return mix_byte(start, target, 16, t, d) | mix_byte(start, target, 8, t, d) | mix_byte(start, target, 0, t, d);
}

}  // namespace

// --- Animations ----------------------------------------------------------------

void Widget::begin_animation(int32_t animation, float duration)
{
    // The callers store start and target themselves. They read the start from the current value,
    // so an animation that replaces a running one carries on from what is on screen, without a
    // jump.
    anim_duration[animation] = duration;
    timers[animation + 1].reset();
    anim_active[animation] = true;
}

void Widget::animate_color(float duration, uint32_t rgb)
{
    begin_animation(kAnimColor, duration);
    anim_target_color = rgb;
    anim_start_color = color;
}

void Widget::animate_alpha(float duration, uint32_t alpha)
{
    begin_animation(kAnimAlpha, duration);
    anim_target_alpha = alpha;
    // Moved down to 0..255, the same scale as the target, so update can mix both with shift 0.
    anim_start_alpha = color >> 24;
}

void Widget::animate_highlight_color(float duration, uint32_t rgb)
{
    begin_animation(kAnimHighlightColor, duration);
    anim_target_highlight_color = rgb;
    anim_start_highlight_color = highlight_color;
}

void Widget::animate_highlight_alpha(float duration, uint32_t alpha)
{
    begin_animation(kAnimHighlightAlpha, duration);
    anim_target_highlight_alpha = alpha;
    anim_start_highlight_alpha = highlight_color >> 24;
}

void Widget::animate_size(float duration, core::Vec2 target)
{
    begin_animation(kAnimSize, duration);
    anim_target_size = target;
    anim_start_size = size;
}

void Widget::animate_position(float duration, core::Vec2 target)
{
    begin_animation(kAnimPosition, duration);
    anim_target_position = target;
    // The start is absolute while the target is still an aligned position; update converts the
    // target before mixing the two.
    anim_start_position = position;
}

void Widget::update(float dt)
{
    update_tooltip_timer();
    // Each running animation: the mix of start and target while its time
    // runs, then the target, and it stops.
    const auto step = [this](int32_t animation, float& t, float& d) {
        if (!anim_active[animation])
            return false;
        d = anim_duration[animation];
        t = timers[animation + 1].get_elapsed_seconds();
        // A duration of 0 or less ends here at the first update, which also keeps mix from
        // dividing by 0. With a duration of 0.5, an elapsed 0.48 is still mixed and 0.51 ends the
        // animation.
        if (d <= t)
            anim_active[animation] = false;
        // True on the finishing frame as well: the caller then finds the flag cleared and sets the
        // exact target once, so no rounding or timing error remains.
        return true;
    };
    float t = 0.0f, d = 0.0f;
    if (step(kAnimSize, t, d)) {
        // The setters are virtual, so a container that animates its colour or alpha passes each
        // step on to its children.
        set_size(anim_active[kAnimSize] ? core::Vec2(mix(anim_start_size.x, anim_target_size.x, t, d),
                                                     mix(anim_start_size.y, anim_target_size.y, t, d))
                                        : anim_target_size);
    }
    if (step(kAnimColor, t, d))
        set_color_rgb(anim_active[kAnimColor] ? mix_rgb(anim_start_color, anim_target_color, t, d) : anim_target_color);
    if (step(kAnimAlpha, t, d))
        set_alpha(anim_active[kAnimAlpha] ? mix_byte(anim_start_alpha, anim_target_alpha, 0, t, d) : anim_target_alpha);
    if (step(kAnimHighlightColor, t, d)) {
        set_highlight_color_rgb(anim_active[kAnimHighlightColor]
                                    ? mix_rgb(anim_start_highlight_color, anim_target_highlight_color, t, d)
                                    : anim_target_highlight_color);
    }
    if (step(kAnimHighlightAlpha, t, d)) {
        set_highlight_alpha(anim_active[kAnimHighlightAlpha]
                                ? mix_byte(anim_start_highlight_alpha, anim_target_highlight_alpha, 0, t, d)
                                : anim_target_highlight_alpha);
    }
    if (step(kAnimPosition, t, d)) {
        // The target is an aligned position: its offset is taken each frame.
        const core::Vec2 target = anim_target_position - get_alignment_offset();
        set_position(anim_active[kAnimPosition] ? core::Vec2(mix(anim_start_position.x, target.x, t, d),
                                                             mix(anim_start_position.y, target.y, t, d))
                                                : target);
    }
}

// --- Drawing -------------------------------------------------------------------------

void Widget::render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max)
{
    if (is_hidden())
        return;
    const bool highlighted = mouse_over && is_highlightable();
    resources::Mesh* text_mesh = meshes[kTextMeshSlot].get();
    // Disabled wins over highlighted. The mask leaves RGB alone and turns a full alpha of 0xFF
    // into 0x77.
    if (text_mesh)
        text_mesh->set_color(is_disabled() ? color & kDisabledAlphaMask : highlighted ? highlight_color : color);
    core::Position frame;
    for (int32_t slot = 0; slot < kMeshSlots; ++slot) {
        resources::Mesh* slot_mesh = meshes[slot].get();
        if (!slot_mesh)
            continue;
        bool drawn = mesh_visible[slot];
        // The highlight takes the place of the normal background and needs no visible flag of its
        // own. When slot 3 shows, slot 4 is still dropped if slot 5 holds a mesh, and slot 5 then
        // depends on its own flag.
        if (slot == 5 && highlighted && (!meshes[3] || !mesh_visible[3]))
            drawn = true;
        else if (slot == 4 && highlighted && meshes[5])
            drawn = false;
        if (!drawn)
            continue;
        // Only drawn slots take a depth step, and the caller gets the last depth back: from 10,
        // three drawn slots lie at 11, 12 and 13, and depth returns as 13.
        depth += 1.0f;
        float x = position.x;
        if (slot == kCaretMeshSlot) {
            // At the right end of the text.
            float shift = kCaretGapOfScale * text_scale.y;
            if (text_mesh) {
                text_mesh->compute_bounds();
                core::Vec3 min, max;
                text_mesh->get_bounding_box(min, max);
                // With a text scale of 0.024 the gap is 0.0024 and the limit 0.0048. A text ending
                // at 0.05 puts the caret at 0.0476; one ending at or before the limit keeps the
                // fixed 0.0024. At the limit both rules give the same place, so the caret doesn't
                // jump.
                if (max.x > kShortTextOfScale * text_scale.y)
                    shift = max.x - kCaretGapOfScale * text_scale.y;
            }
            x += shift;
        }
        // depth_bias goes into the frame only, not into depth, so it doesn't shift widgets drawn
        // later.
        frame.origin = core::Vec4{x, position.y, depth_bias + depth, 1.0f};
        slot_mesh->submit_to_view(view, frame);
    }
}

// --- Input ----------------------------------------------------------------------------

bool Widget::on_input(uint32_t flags)
{
    UiManager& ui = ui_manager();
    if ((flags & kInputMouseEnter) && !tooltip_text.empty()) {
        // Moving along a row of widgets with tooltips shows the next one without a new wait.
        if (ui.tooltip_mesh || ui.tooltip_reset_timer.get_elapsed_seconds() < kTooltipFollowSeconds) {
            show_tooltip();
        } else {
            tooltip_state = 1;
            tooltip_timer.reset();
        }
    }
    if (flags & kInputMouseLeave) {
        // In one hover pass a container may enter an earlier child before it leaves a later one.
        // The claim made by the new tooltip then keeps this leave from clearing it.
        if (tooltip_state == 2 && !ui.tooltip_claimed)
            ui.reset_tooltip(nullptr, true);
        tooltip_state = 0;
    }
    if (flags & kInputLeftPress) {
        // The timer restarts only on the first press of a pair. Two presses 0.3 s apart raise the
        // double press; 0.4 s or more apart, each counts as a first one.
        if (timers[kClickTimer].get_elapsed_seconds() >= kDoublePressSeconds) {
            timers[kClickTimer].reset();
        } else {
            raise_event(kEventDoublePress);
            // A third quick press starts a new pair.
            timers[kClickTimer].set_elapsed(1.0f);
        }
    }
    // The input flags are themselves raised as events, and this must come before the value step,
    // which tests step_events.
    raise_event(flags);
    apply_value_step();
    return false;
}

void Widget::apply_value_step()
{
    if (step_mask & step_events) {
        // Increment wins when both flags are set. int_value is changed directly, so an overridden
        // set_int_value doesn't hear of the step.
        if (step_flags & kStepIncrement)
            ++int_value;
        else if (step_flags & kStepDecrement)
            --int_value;
        // The range is applied even when the step neither adds nor subtracts. With the default
        // range of 0 to 1, an increment at 1 gives 2 and comes back to 1.
        if (int_value < int_min)
            int_value = int_min;
        if (int_value > int_max)
            int_value = int_max;
        if (step_flags & kStepCloseTop)
            ui_manager().close_top_request = true;
    }
    // Cleared even when nothing matched, so an old event can't set off a step after a later change
    // of step_mask.
    step_events = 0;
}

// --- Tooltip --------------------------------------------------------------------------

void Widget::update_tooltip_timer()
{
    // show_tooltip moves the state on to 2, so this fires once per hover. While a message box is
    // open it returns early, the state stays 1, and each update tries again.
    if (tooltip_state == 1 && tooltip_timer.get_elapsed_seconds() > kTooltipDelay)
        show_tooltip();
}

void Widget::show_tooltip()
{
    UiManager& ui = ui_manager();
    if (ui.message_box_open)
        return;
    tooltip_state = 2;
    ui.tooltip_claimed = true;
    ui.reset_tooltip(nullptr, true);
    ui.add_tooltip_line(tooltip_text, UiManager::kDefaultColor, tooltip_centred, kTooltipTextScale);
    resources::Mesh* panel = ui.get_tooltip_mesh();
    if (!panel)
        return;
    core::Vec3 min, max;
    panel->get_bounding_box(min, max);
    // A minimum above the maximum means an empty box, which counts as a corner at 0. Subtracting
    // the corner puts the panel's lower left at the mouse plus the gap: with min.x = -0.1 and the
    // mouse at 0.5, the x passed on is 0.61.
    const core::Vec2 corner = min.x <= max.x ? core::Vec2(min.x, min.y) : core::Vec2();
    ui.set_tooltip_position(ui.mouse_position - corner + kTooltipMouseGap, 0);
}

}  // namespace zyn::ui
