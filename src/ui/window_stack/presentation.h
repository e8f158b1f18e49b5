#pragma once
// Presentation: one running instance of a module presentation record
// (script/records/presentation_kind.h). It places a root overlay inside a
// host widget, keeps the overlays its scripts create (an overlay id is the
// index in that list), and runs the record's triggers by code:
//   -60 once, at the end of start
//   -61 every update; reg0 = milliseconds since start
//   -62 an overlay's value changed; reg0 = overlay id, reg1 or string
//       register 0 = the new value
//   -63 the mouse entered (reg1 = 0) or left (1) overlay reg0
//   -64 a mouse button went down on overlay reg0; reg1 = 0 left, 1 right,
//       2 middle
// A trigger runs for a code when its interval is -1 or less and rounds to
// the code (floor, plus one above a half); every match runs, in file order.
//
// Script operations act on the one running presentation, the most recently
// started. The overlays belong to the widget tree under the root: stop
// deletes the root with every overlay, and the owner must stop the
// presentation before the UI is reset under it.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vec2.h"
#include "core/math/vec3.h"
#include "core/text/engine_string.h"

namespace zyn::core {
struct Position;
}
namespace zyn::resources {
class Mesh;
}

namespace zyn::ui {

class Widget;
class WidgetContainer;

// Trigger codes of presentation triggers.
constexpr int32_t kPresentationLoadCode = -60;
constexpr int32_t kPresentationFrameCode = -61;
constexpr int32_t kPresentationValueCode = -62;
constexpr int32_t kPresentationHoverCode = -63;
constexpr int32_t kPresentationPressCode = -64;

class Presentation {
public:
    static constexpr float kHostedDepth = 10.0f;  // a read-only presentation over the battle
    static constexpr float kDefaultDepth = 100.0f;

    Presentation();  // idle: no presentation, stamped now on the application clock
    // Clears the running presentation when it is this one. The root is not
    // touched: by then the UI it lived in may be gone.
    ~Presentation();
    Presentation(const Presentation&) = delete;
    Presentation& operator=(const Presentation&) = delete;

    // Stops, then (for an id that is not negative) starts the record inside
    // the host, makes this the running presentation and runs -60. Owners
    // that keep a list of presentations over them (the battle and party
    // windows) pass it: a read-only record then sits at the lower depth.
    void start(WidgetContainer& host, int32_t id, const std::vector<Presentation*>* host_list = nullptr);
    // Runs -61, hands the frame's wheel to the nearest scroll panel, then
    // the overlays' events. Keys on kind_id alone: it runs after a stop too.
    void update();
    // No running presentation any more; the root and every overlay deleted.
    void stop();

    // No range check: script operations check the id first.
    [[nodiscard]] Widget* get_overlay(int32_t id) const { return overlays[static_cast<size_t>(id)]; }
    [[nodiscard]] int32_t overlay_count() const { return static_cast<int32_t>(overlays.size()); }
    // Puts the widget into the current container (the root, or the content
    // of the scroll panel container_overlay names) and lists it; its id.
    // -1 when the presentation is stopped.
    int32_t add_overlay(std::unique_ptr<Widget> widget);
    // The container new overlays go into: the root, or the content of the
    // scroll panel container_overlay names; null while stopped.
    [[nodiscard]] WidgetContainer* current_container() const;
    // Lists a widget already placed in the tree as the next overlay; its id.
    int32_t list_overlay(Widget& widget);

    // The overlay factories (presentation_factories.cpp,
    // presentation_value_factories.cpp). Each builds one widget, places it in
    // the current container and returns its overlay id; -1 while stopped.
    // Module meshes arrive as instances the caller made (null: none).
    int32_t add_text_overlay(const core::EngineString& text, uint32_t flags);
    int32_t add_mesh_overlay(std::unique_ptr<resources::Mesh> mesh);
    int32_t add_button_overlay(const core::EngineString& text, uint32_t flags);
    int32_t add_image_button_overlay(std::unique_ptr<resources::Mesh> normal, std::unique_ptr<resources::Mesh> pressed);
    int32_t add_slider_overlay(int32_t minimum, int32_t maximum);
    int32_t add_progress_bar_overlay(int32_t minimum, int32_t maximum);
    int32_t add_combo_button_overlay();
    int32_t add_simple_text_box_overlay();
    int32_t add_check_box_overlay(std::unique_ptr<resources::Mesh> normal, std::unique_ptr<resources::Mesh> pressed);
    int32_t add_text_box_overlay();
    // Tableau overlays: the normal and pressed meshes (one for the mesh overlay) already show the tableau.
    int32_t add_tableau_image_button_overlay(std::unique_ptr<resources::Mesh> normal,
                                             std::unique_ptr<resources::Mesh> pressed);
    int32_t add_tableau_mesh_overlay(std::unique_ptr<resources::Mesh> mesh);
    int32_t add_medium_button_overlay(const core::EngineString& text);
    int32_t add_inventory_button_overlay(const core::EngineString& text);
    int32_t add_number_box_overlay(int32_t minimum, int32_t maximum);
    int32_t add_list_box_overlay();
    int32_t add_item_mesh_overlay(int32_t item_kind, int64_t trigger_argument);
    int32_t add_combo_label_overlay();

    // The overlay setters (presentation_setters.cpp); the id is checked by
    // the caller. A setter that does not apply to the overlay's kind does nothing.
    void set_overlay_text(int32_t id, const core::EngineString& text);
    void set_overlay_colour(int32_t id, uint32_t rgb);
    void set_overlay_alpha(int32_t id, uint32_t alpha);
    void set_overlay_highlight_colour(int32_t id, uint32_t rgb);
    void set_overlay_highlight_alpha(int32_t id, uint32_t alpha);
    void set_overlay_size(int32_t id, core::Vec2 size);
    void set_overlay_position(int32_t id, core::Vec2 anchor);
    void set_overlay_value(int32_t id, int32_t value);
    void set_overlay_bounds(int32_t id, float minimum, float maximum);
    void set_overlay_area_size(int32_t id, core::Vec2 area);
    void set_overlay_mesh_frame(int32_t id, const core::Position& frame);
    void add_overlay_item(int32_t id, const core::EngineString& text);
    void set_overlay_item_text(int32_t id, int32_t item, const core::EngineString& text);
    [[nodiscard]] core::Vec3 get_overlay_position(int32_t id) const;
    void set_overlay_visible(int32_t id, bool shown);
    void focus_overlay(int32_t id);
    void set_overlay_tooltip(int32_t id, const core::EngineString& text);
    void move_overlay_to_container(int32_t id, int32_t target);
    // Animations (seconds); each keeps the presentation running until a
    // second after it ends.
    void animate_overlay_colour(int32_t id, float seconds, uint32_t rgb);
    void animate_overlay_alpha(int32_t id, float seconds, uint32_t alpha);
    void animate_overlay_highlight_colour(int32_t id, float seconds, uint32_t rgb);
    void animate_overlay_highlight_alpha(int32_t id, float seconds, uint32_t alpha);
    void animate_overlay_size(int32_t id, float seconds, core::Vec2 size);
    void animate_overlay_position(int32_t id, float seconds, core::Vec2 anchor);
    // duration = max(duration, elapsed + seconds + 1).
    void extend_duration_for_animation(float seconds);

    // Seconds on the presentation's clock since start.
    [[nodiscard]] float elapsed_seconds() const;
    // Runs every trigger of the record for the code.
    void run_triggers(int32_t code);

    std::vector<Widget*> overlays;  // not owned
    int32_t kind_id = -1;
    int32_t flags = 0;
    int32_t clock = 0;
    uint64_t start_time = 0;
    float duration = 1.0f;  // seconds; scripts set and extend it
    WidgetContainer* root = nullptr;
    int32_t container_overlay = -1;  // -1: the root
    // Overlays a script moved out of every container: not drawn, kept
    // (their ids stay valid) until the presentation stops.
    std::vector<std::unique_ptr<Widget>> detached_overlays;

private:
    void scroll_nearest_panel(int32_t wheel);
    void handle_overlay_events(int32_t index);
};

// The presentation script operations address; null when none runs.
[[nodiscard]] Presentation* running_presentation();
void set_running_presentation(Presentation* presentation);

}  // namespace zyn::ui
