#pragma once
// A temporary game folder with an Application over it, for the tests of
// module selection and loading: HOME and the XDG folders in a temporary home,
// ZYN2_HOME the game folder below it (the working folder once the
// Application is built), a log open there, and the module choice, the
// module.ini results, the module's records, settings and game variables,
// the sound switches, the configuration store and the settings this touches
// put back afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "campaign/world_map/map_scene_build.h"
#include "app/application.h"
#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "config/config_store.h"
#include "config/game_variables.h"
#include "config/module_settings.h"
#include "core/files/current_module.h"
#include "core/files/text_file_reader.h"
#include "core/log_fixture.h"
#include "mission/agent/animation/action.h"
#include "resources/files/module_meshes.h"
#include "resources/resource_manager.h"
#include "scene/sites/site_table.h"
#include "script/interpreter/script.h"
#include "script/loading/module_record_arrays.h"
#include "script/triggers/campaign_triggers.h"
#include "script/triggers/simple_trigger.h"
#include "script/triggers/trigger.h"
#include "sound/sound_switches.h"
#include "support/settings_guard.h"
#include "support/source_dir.h"
#include "ui/manager/ui_manager.h"
#include "windows/loading/module_ini.h"

namespace zyn::app {

class AppFixture : public core::LogFixture {
protected:
    void SetUp() override
    {
        core::LogFixture::SetUp();
        // Loading reads module_config.ini back through the store: what an
        // earlier test left in it must not decide this test's settings.
        config::config_store = config::ConfigStore();
        m_saved_selection = core::module_selection();
        m_saved_versions = windows::module_versions();
        m_saved_vectors = windows::module_map_vectors();
        const char* old = std::getenv("ZYN2_HOME");
        m_had_zyn2_home = old != nullptr;
        if (old)
            m_saved_zyn2_home = old;
        game = m_home.path() + "/game";
        m_home.write_file("game/.keep", "");
        setenv("ZYN2_HOME", game.c_str(), 1);
        // A resource manager of the test's own: what one test loads, the next does not find.
        m_resources = std::make_unique<resources::ResourceManager>();
        resources::replace_resource_manager(m_resources.get());
        ASSERT_TRUE(core::open_log());
    }

    void TearDown() override
    {
        if (app)
            set_application(nullptr);
        app.reset();
        // The records a load read hold meshes of this test's resource
        // manager, and its actions its animations: they go first, as at
        // shutdown, so that no later test of the process meets them.
        script::module_record_arrays().free_module_records();
        // The module meshes keep the meshes they found in it as well.
        resources::module_meshes().clear();
        // So do its sites, scripts and campaign triggers: a later test's
        // meeting, date or campaign step must not run the module's.
        scene::clear_sites();
        script::clear_scripts();
        script::campaign_simple_triggers().clear();
        script::campaign_triggers().clear();
        mission::action_table().actions.clear();
        ui::ui_manager().release_meshes();
        // So does the world map a game start built, with its entities' meshes.
        campaign::release_map_scene();
        // Nor do the module's scripts and the engine hooks bound to them
        // outlive the test: a later test's hook finds none.
        core::TextFileReader no_scripts;
        if (no_scripts.open(m_home.write_file("no_scripts.txt", "scriptsfile version 1\n0\n").c_str()))
            script::read_scripts(no_scripts);
        resources::replace_resource_manager(nullptr);
        m_resources.reset();
        if (m_had_zyn2_home)
            setenv("ZYN2_HOME", m_saved_zyn2_home.c_str(), 1);
        else
            unsetenv("ZYN2_HOME");
        config::module_settings().clear();
        config::game_variables().clear();
        core::module_selection() = m_saved_selection;
        windows::module_versions() = m_saved_versions;
        windows::module_map_vectors() = m_saved_vectors;
        core::LogFixture::TearDown();
    }

    // Builds the Application now: it lists the modules of the game folder and chooses one.
    Application& make_application()
    {
        app = std::make_unique<Application>();
        set_application(app.get());
        return *app;
    }

    void write_game_file(const std::string& relative, const std::string& text) const
    {
        m_home.write_file("game/" + relative, text);
    }

    // The bundled Sample module's files as the module `name`, so module
    // loading finds every data file it must read.
    void copy_sample_module(const std::string& name) const
    {
        namespace fs = std::filesystem;
        fs::create_directories(fs::path(game) / "Modules");
        fs::copy(fs::path(test_support::source_dir()) / "game/Modules/Sample", fs::path(game) / "Modules" / name,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    std::string log_text() { return m_log->file_text(); }

    // The log's lines without their time prefix, in order; closes the log.
    std::vector<std::string> log_lines()
    {
        std::istringstream in(log_text());
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const size_t dash = line.find(" - ");
            lines.push_back(dash == std::string::npos ? line : line.substr(dash + 3));
        }
        return lines;
    }

    // Whether the texts appear in the text in this order.
    static bool appear_in_order(const std::string& text, const std::vector<std::string>& parts)
    {
        size_t at = 0;
        for (const std::string& part : parts) {
            at = text.find(part, at);
            if (at == std::string::npos)
                return false;
            at += part.size();
        }
        return true;
    }

    std::string game;
    std::unique_ptr<Application> app;

private:
    test_support::SettingsGuard<config::settings::GeneralSettings> m_general{config::settings::general};
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};
    test_support::SettingsGuard<config::settings::CampaignSettings> m_campaign{config::settings::campaign};
    test_support::SettingsGuard<sound::SoundSwitches> m_switches{sound::sound_switches()};
    // Module loading and saving put keys into the one store, which later reads apply.
    test_support::SettingsGuard<config::ConfigStore> m_store{config::config_store};
    core::ModuleSelection m_saved_selection;
    windows::ModuleVersions m_saved_versions;
    windows::ModuleMapVectors m_saved_vectors;
    std::unique_ptr<resources::ResourceManager> m_resources;
    std::string m_saved_zyn2_home;
    bool m_had_zyn2_home = false;
};

}  // namespace zyn::app
