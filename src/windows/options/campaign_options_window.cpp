/*
 * Builds the two-row campaign tab and copies the player's changes into the settings. create()
 * starts the shared tab frame and fills each control from its current setting; update() polls the
 * controls for an activation and writes the new value back, so there is no confirm step. The
 * widget pointers are null until create() has run, which is why update() tests them.
 */
#include "windows/options/campaign_options_window.h"

#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "core/text/engine_string.h"
#include "core/text/language_table.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widgets/arrow_selector.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/window_stack/window_id.h"

namespace zyn::windows {

namespace {

constexpr float kCampaignSelectorScale = 0.02f;
// The position in this list is the stored value of iReduceCampaignAi: "ui_good" is 0,
// "ui_average_caps" 1, "ui_poor" 2. Reordering it would change what an existing setting means.
const char* const kCampaignAiLevels[] = {"ui_good", "ui_average_caps", "ui_poor"};

}  // namespace

void CampaignOptionsWindow::create()
{
    start_options_tab(kRootName, ui::window_slot(ui::WindowId::campaign_options), kRowCount);
    campaign_ai_label = &frame.add_row_label(core::EngineString("campaign_ai_text"),
                                             core::EngineString("ui_campaign_ai"));
    campaign_ai_selector = &ui::create_arrow_selector(frame.rows_container(), core::EngineString("campaign_ai_button"),
                                                      frame.selector_x, frame.control_y, kCampaignSelectorScale);
    for (const char* level : kCampaignAiLevels)
        campaign_ai_selector->add_item(core::localize(core::EngineString(level)));
    campaign_ai_selector->set_int_value(config::settings::campaign_ai.iReduceCampaignAi);
    frame.next_row();
    cheats_check = &frame.add_check_box(core::EngineString("enable_cheats"),
                                        core::EngineString("ui_enable_cheats_zyn2"));
    cheats_check->set_bool_value(config::settings::general.bCheatMode);
    frame.scroll_panel->fit_to_children();
    ui::ui_manager().scene_view_aspect_fit = false;
}

void CampaignOptionsWindow::update(float seconds)
{
    frame.update_quality_preset(seconds);
    if (campaign_ai_selector && campaign_ai_selector->take_event(ui::kEventActivated)) {
        config::settings::campaign_ai.iReduceCampaignAi = campaign_ai_selector->get_int_value();
        // Comes after the write so that the rating is refreshed with the new level in place; the
        // cheat switch below leaves the rating alone.
        frame.update_difficulty_rating();
    }
    if (cheats_check && cheats_check->take_event(ui::kEventActivated))
        config::settings::general.bCheatMode = cheats_check->get_bool_value();
    (void)frame.handle_input();
}

}  // namespace zyn::windows
