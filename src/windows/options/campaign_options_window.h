#pragma once
// CampaignOptionsWindow (WindowId::campaign_options, root
// "campaign_options"): how hard the campaign's AI plays, which weighs on the
// difficulty rating, and the cheat switch; each change goes straight into
// its setting.

#include "windows/options/options_tab_window.h"

namespace zyn::ui {
class ArrowSelector;
class CheckBox;
class Widget;
}  // namespace zyn::ui

namespace zyn::windows {

class CampaignOptionsWindow final : public OptionsTabWindow {
public:
    static constexpr const char* kRootName = "campaign_options";
    static constexpr int32_t kRowCount = 2;

    void create() override;
    void update(float seconds) override;

    ui::Widget* campaign_ai_label = nullptr;
    ui::ArrowSelector* campaign_ai_selector = nullptr;
    ui::CheckBox* cheats_check = nullptr;
};

}  // namespace zyn::windows
