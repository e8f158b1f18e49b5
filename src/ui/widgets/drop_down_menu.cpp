/*
 * Runs a menu bar whose titles are radio toggles and whose entry list is a separate top-level
 * popup. A left press that a title accepts clears the last choice, builds the popup from that
 * menu's entries and links it back to the bar. When the popup closes, its report arrives in
 * on_input, which switches the titles off, drops the popup pointer and copies int_value to
 * selected_entry. The fields open and popup must change together, because the destructor relies on
 * open to tell whether popup still points to a live widget.
 */
#include "ui/widgets/drop_down_menu.h"

#include <memory>

#include "core/math/vec3.h"
#include "resources/meshes/mesh.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/popup_list.h"
#include "ui/widgets/widget_factories.h"

namespace zyn::ui {
namespace {

constexpr float kTitleX = 0.01f;
constexpr float kTitleSpacing = 0.1f;
constexpr float kTitleY = 0.012f;
constexpr float kTitleHeight = 0.03f;
constexpr float kTitleAspect = 3.0f;
constexpr float kTitleMeshHeight = 0.072f;
constexpr float kTitleMargin = 0.085f;
constexpr float kEntryHeight = 0.03f;
constexpr float kEntryWidth = 0.175f;
constexpr uint32_t kEntryTextFlags = 0x4;
constexpr float kEntryTextScale = 0.02f;
constexpr float kEntryTextOffset = 0.01f;
constexpr float kScreenTop = 0.75f;

}  // namespace

DropDownButton::DropDownButton(const core::EngineString& bar_name) : WidgetContainer(bar_name)
{
    step_flags = kStepReportChild;
    // -1 stands for no choice; on_input sets it before each opening.
    int_min = -1;
}

// An open popup would report to the deleted bar when it closes.
DropDownButton::~DropDownButton()
{
    if (open != 0)
        delete_top_level(popup);
}

void DropDownButton::add_menu(const core::EngineString& title)
{
    // The arrays have kMaxMenus slots, so one more title would be written past their end.
    if (menu_count >= kMaxMenus)
        return;
    menu_titles[static_cast<size_t>(menu_count)] = title;
    ++menu_count;
    // Builds only the buttons still missing, so those made by earlier calls keep their state. The
    // third title (i = 2) lands at x = 0.01 + 0.1 * 2 = 0.21.
    for (int32_t i = 0; i < menu_count; ++i) {
        ImageButton*& button = menu_buttons[static_cast<size_t>(i)];
        if (button)
            continue;
        button = &create_two_state_button(*this, menu_titles[static_cast<size_t>(i)],
                                          kTitleX + kTitleSpacing * static_cast<float>(i), kTitleY, kTitleHeight,
                                          core::EngineString("short_button"), core::EngineString("short_button_down"),
                                          kTitleAspect, kTitleMeshHeight, kTitleMargin);
        button->toggle_flags |= kToggleButton | kToggleRadio;
    }
}

// The menu must be the index of an added title, since its button gives the popup's x. The caller
// links the popup and sets open afterwards.
void DropDownButton::open_popup(int32_t menu)
{
    const std::vector<core::EngineString>& entries = menu_entries[static_cast<size_t>(menu)];
    const int32_t n = static_cast<int32_t>(entries.size());
    // These two serve as patterns: each entry gets copies of its own, and a null mesh leaves the
    // entries without that look.
    std::unique_ptr<resources::Mesh> entry_mesh = copy_ui_mesh(core::EngineString("button_drop_child"));
    std::unique_ptr<resources::Mesh> entry_highlight = copy_ui_mesh(core::EngineString("button_drop_child_hl"));

    auto root = std::make_unique<ScreenRoot>(core::EngineString("menu_popup"));
    root->close_on_outside_click = true;
    // The list hangs from the bar's lower edge: with four entries its bottom lies 4 * 0.03 = 0.12
    // below position.y and its height is 0.12.
    root->set_position(core::Vec2(menu_buttons[static_cast<size_t>(menu)]->position.x,
                                  position.y - static_cast<float>(n) * kEntryHeight));
    root->set_extent(core::Vec2(kEntryWidth, static_cast<float>(n) * kEntryHeight));
    report_chosen_item_on_close(*root);
    const PopupItemText look{kEntryTextFlags, core::Vec2(kEntryTextScale, kEntryTextScale),
                             core::Vec2(kEntryTextOffset, kEntryTextOffset)};
    // Heights count up from the popup's bottom: with n = 4, entry 0 sits at 0.09 and entry 3 at 0.
    for (int32_t j = 0; j < n; ++j) {
        // The first entry on top.
        ImageButton& entry = add_popup_item(*root, core::Vec2(0.0f, static_cast<float>(n - 1 - j) * kEntryHeight),
                                            core::Vec2(kEntryWidth, kEntryHeight), look,
                                            entries[static_cast<size_t>(j)]);
        if (entry_mesh)
            entry.set_mesh_fitted_to_widget(kButtonUpSlot, entry_mesh->create_copy());
        if (entry_highlight)
            entry.set_mesh_fitted_to_widget(kButtonHighlightSlot, entry_highlight->create_copy());
    }
    UiManager& ui = ui_manager();
    ui.stop_input = true;
    popup = static_cast<ScreenRoot*>(&ui.add_top_level(std::move(root)));
}

bool DropDownButton::on_input(uint32_t flags)
{
    bool handled = false;
    if (flags == kEventActivated) {
        // The popup closed and reported.
        for (int32_t i = 0; i < menu_count; ++i)
            menu_buttons[static_cast<size_t>(i)]->set_int_value(0);
        open = 0;
        popup = nullptr;  // the UI manager has deleted it
        selected_entry = int_value;
        // After a real choice pressed_menu stays, so that menu and entry can be read together.
        if (selected_entry < 0)
            pressed_menu = -1;
    } else if (flags == kInputLeftPress) {
        pressed_menu = -1;
        const core::Vec2 mouse = ui_manager().mouse_position;
        for (int32_t i = 0; i < menu_count && pressed_menu < 0; ++i) {
            ImageButton& title = *menu_buttons[static_cast<size_t>(i)];
            // The title's on_input comes last because it switches the toggle on; a disabled title,
            // or one not under the mouse, must not reach it.
            if (!title.is_disabled() && contains_point(title, mouse) && title.on_input(kInputLeftPress))
                pressed_menu = i;
        }
        if (pressed_menu >= 0) {
            // Clears the previous choice before the list opens, so that closing without one does
            // not repeat it.
            set_int_value(-1);
            ui_manager().play_click_sound();
            open_popup(pressed_menu);
            // Has to follow open_popup, which sets the pointer.
            popup->linked_widget = this;
            open = 1;
            handled = true;
        }
    }
    const bool container_handled = WidgetContainer::on_input(flags);
    return container_handled || handled;
}

DropDownButton& create_map_bar(WidgetContainer& parent, const core::EngineString& name, float h)
{
    auto bar = std::make_unique<DropDownButton>(name);
    // With h = 0.05 the bar's lower edge is at 0.75 - 0.05 = 0.70.
    bar->set_position(core::Vec2(0.0f, kScreenTop - h));
    bar->set_extent(core::Vec2(1.0f, h));
    std::unique_ptr<resources::Mesh> background = copy_ui_mesh(core::EngineString("map_bar"));
    if (background)
        background->scale_axes(core::Vec3(1.0f, -1.0f, 1.0f), false, 1.0f);
    bar->set_mesh_fitted_to_widget(0, std::move(background));
    return static_cast<DropDownButton&>(parent.add_child(std::move(bar)));
}

}  // namespace zyn::ui
