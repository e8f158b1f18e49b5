#pragma once
// The options tabs' tests: the real video, sound and input tabs and the
// message window in their slots, a stand-in where the options return to
// (the main menu, the escape menu) and for the tabs built elsewhere, the
// tabs' layout game variables, a temporary home for the configuration files
// Done writes, and every settings section the tabs touch put back
// afterwards. Widgets are clicked at their centres through the harness.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "config/game_variables.h"
#include "config/rendering_settings.h"
#include "core/context/game_context.h"
#include "core/text/language_table.h"
#include "support/settings_guard.h"
#include "support/source_dir.h"
#include "support/temp_home.h"
#include "support/window_harness.h"
#include "ui/widget.h"
#include "ui/window_stack/game_window.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/options/input_options_window.h"
#include "windows/options/sound_options_window.h"
#include "windows/options/video_options_window.h"

namespace zyn::ui {
class ComboBox;
}

namespace zyn::windows {

// Notes each time it is opened.
class OptionsStandInWindow final : public ui::GameWindow {
public:
    OptionsStandInWindow(int32_t id, std::vector<int32_t>& openings) : m_id(id), m_openings(openings) {}
    void create() override { m_openings.push_back(m_id); }
    [[nodiscard]] bool is_top_level() const override { return true; }

private:
    int32_t m_id;
    std::vector<int32_t>& m_openings;
};

class OptionsTabsTest : public ::testing::Test {
protected:
    static constexpr int32_t kMainMenu = ui::window_slot(ui::WindowId::main_menu);
    static constexpr int32_t kEscapeMenu = ui::window_slot(ui::WindowId::escape_menu);
    static constexpr int32_t kVideoTab = ui::window_slot(ui::WindowId::screen_options);
    static constexpr int32_t kSoundTab = ui::window_slot(ui::WindowId::sound_options);
    static constexpr int32_t kInputTab = ui::window_slot(ui::WindowId::input_options);
    static constexpr int32_t kBattleTab = ui::window_slot(ui::WindowId::battle_options);

    void SetUp() override
    {
        m_saved_variables = config::game_variables();
        const std::pair<const char*, const char*> variables[] = {
            {"tab_posx", "0"},
            {"tab_posy", "0.68"},
            {"tab_sizex", "0.8"},
            {"tab_sizey", "0.07"},
            {"options_done_button_posx", "0.8"},
            {"options_done_button_posy", "0.05"},
            {"graphics_options_overall_label_posx", "0.8"},
            {"graphics_options_overall_combo_posx", "0.78"},
            {"graphics_options_overall_combo_text_size", "0.02"},
            {"options_window_text_color", "FF202020"},
            {"combobox_button_size_x", "0.2"},
            {"combobox_button_size_y", "0.03"},
            {"combobox_child_button_size_x", "0.2"},
            {"combobox_child_button_size_y", "0.03"},
        };
        for (const auto& [key, value] : variables)
            config::game_variables()[core::EngineString(key)] = core::EngineString(value);
        ui::WindowStack& stack = ui::window_stack();
        stack.register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
        for (const int32_t id : {kMainMenu, kEscapeMenu, kBattleTab})
            stack.register_window(id, std::make_unique<OptionsStandInWindow>(id, openings));
        stack.register_window(ui::WindowId::screen_options, std::make_unique<VideoOptionsWindow>());
        stack.register_window(ui::WindowId::sound_options, std::make_unique<SoundOptionsWindow>());
        stack.register_window(ui::WindowId::input_options, std::make_unique<InputOptionsWindow>());
        // The program's own English texts: the rows lay out as players see them.
        m_saved_language = core::language_table().language();
        core::language_table().clear();
        core::language_table().set_language_code(core::EngineString("en"));
        core::language_table().load_language_files(core::EngineString((test_support::source_dir() + "/game/").c_str()));
        m_saved_network = core::game_context().network_mode;
        core::game_context().network_mode = core::NetworkMode::single_player;
    }
    void TearDown() override
    {
        harness.stack().delete_game_windows();
        config::game_variables() = m_saved_variables;
        core::game_context().network_mode = m_saved_network;
        core::language_table().clear();
        core::language_table().set_language_code(m_saved_language);
    }

    // Opens the tab as a caller does: its next window is where Done returns.
    template <typename Tab>
    Tab& open_tab(int32_t id, int32_t returning_to)
    {
        ui::GameWindow* window = ui::window_stack().window(id);
        window->next_window = returning_to;
        harness.switch_to(static_cast<ui::WindowId>(id));
        harness.frame();
        return dynamic_cast<Tab&>(*window);
    }
    static core::Vec2 centre_of(const ui::Widget& widget)
    {
        return widget.position + (widget.extent_min + widget.extent_max) * 0.5f;
    }
    // Without the module's meshes the headless UI gives combo boxes,
    // sliders and their list rows no height: they get the height they are
    // drawn with before the click.
    void click(ui::Widget& widget);
    // Turns the wheel until the widget lies inside the frame's panel.
    void scroll_into_view(const OptionsFrame& frame, const ui::Widget& widget);
    // The check box's own box.
    void click_box(ui::Widget& box);
    void click_done(const OptionsFrame& frame) { click(*frame.done_button); }
    static constexpr float kDrawnControlHeight = 0.03f;
    void click_tab(const OptionsFrame& frame, int32_t id);
    [[nodiscard]] MessageWindow& message() const
    {
        return dynamic_cast<MessageWindow&>(*ui::window_stack().window(ui::WindowId::message));
    }
    [[nodiscard]] bool message_on_top() const { return ui::window_stack().is_on_top(ui::WindowId::message); }
    // Opens the combo's list and clicks the item, then one frame more.
    void choose_item(ui::ComboBox& combo, int32_t item);
    // Closes the message window on top with its button.
    void answer_message();

    std::vector<int32_t> openings;
    test_support::TempHome home;
    test_support::WindowHarness harness;

private:
    core::KeyValueMap m_saved_variables;
    core::EngineString m_saved_language;
    core::NetworkMode m_saved_network = core::NetworkMode::single_player;
    test_support::SettingsGuard<config::settings::GraphicsSettings> m_graphics{config::settings::graphics};
    test_support::SettingsGuard<config::settings::PostFxSettings> m_post_fx{config::settings::post_fx};
    test_support::SettingsGuard<config::settings::ShadowMapSettings> m_shadow_map{config::settings::shadow_map};
    test_support::SettingsGuard<config::settings::ReflectionsSettings> m_reflections{config::settings::reflections};
    test_support::SettingsGuard<config::settings::FakeCharacterShadowsSettings> m_fake_shadows{
        config::settings::fake_character_shadows};
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};
    test_support::SettingsGuard<config::settings::FloraSettings> m_flora{config::settings::flora};
    test_support::SettingsGuard<config::settings::ParticleSystemsSettings> m_particles{
        config::settings::particle_systems};
    test_support::SettingsGuard<config::settings::SceneSettings> m_scene{config::settings::scene};
    test_support::SettingsGuard<config::settings::GeneralSettings> m_general{config::settings::general};
    test_support::SettingsGuard<config::settings::SoundSettings> m_sound{config::settings::sound};
    test_support::SettingsGuard<config::settings::InputSettings> m_input{config::settings::input};
    test_support::SettingsGuard<config::settings::FontSettings> m_font{config::settings::font};
};

}  // namespace zyn::windows
