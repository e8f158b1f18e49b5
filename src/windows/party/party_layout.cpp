/*
 * Turns the module's layout variables into numbers, colours and placed widgets for the party and
 * group windows. Widgets are created at the origin and then placed by apply_widget_layout from
 * their key prefix, so callers pass a prefix and no coordinates.
 */
#include "windows/party/party_layout.h"

#include "config/game_variables.h"
#include "resources/materials/tableau_material.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/widget_factories.h"

namespace zyn::windows {

float party_layout_value(const char* key) { return config::get_game_variable_float(key, 0.0f); }

uint32_t party_layout_colour(const char* key)
{
    // The hex lookup takes no default, so the key is tested first and a missing colour becomes 0.
    return config::has_game_variable(key) ? config::get_game_variable_hex(key) : 0;
}

ui::Widget& party_text_widget(ui::WidgetContainer& parent, const char* layout, const core::EngineString& text)
{
    ui::Widget& widget = ui::create_plain_widget_at(parent, text, 0.0f, 0.0f, 0.0f, 0.0f);
    ui::apply_widget_layout(widget, core::EngineString(layout));
    return widget;
}

ui::ImageButton& party_button(ui::WidgetContainer& parent, PartyButtonKind kind, const core::EngineString& text,
                              const char* layout)
{
    const core::EngineString prefix(layout);
    // The height is needed when the button is created, before the layout is applied. For
    // "party_b_rename" it comes from "party_b_rename_h".
    const float height = party_layout_value(prefix.concat_cstr("_h").c_str());
    ui::ImageButton& button = kind == PartyButtonKind::short_button
                                  ? ui::create_short_button(parent, text, 0.0f, 0.0f, height)
                              : kind == PartyButtonKind::medium
                                  ? ui::create_medium_button(parent, text, 0.0f, 0.0f, height)
                                  : ui::create_longer_button(parent, text, 0.0f, 0.0f, height);
    ui::apply_widget_layout(button, prefix);
    return button;
}

// A null button simply gives false, so callers may ask about buttons they have not created. Asking
// takes the event, so a click should be tested in one place.
bool party_clicked(ui::Widget* button) { return button && button->take_event(ui::kEventActivated); }

int32_t party_preview_tableau() { return resources::engine_tableau_material(resources::EngineTableau::party_window); }

}  // namespace zyn::windows
