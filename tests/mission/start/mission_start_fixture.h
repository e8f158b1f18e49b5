#pragma once
// The mission start on a small flat site (flat_site_battle_fixture.h): the
// template's two groups of 2 a side and its two start events that trace what
// they see; with a skybox of the Sample's barrel and a post-effect table;
// and the program's own sound system on the silent mixer for a test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "mission/mission.h"
#include "mission/flat_site_battle_fixture.h"
#include "resources/resource_manager.h"
#include "script/records/post_effect.h"
#include "script/records/skybox.h"
#include "sound/sound_switches.h"
#include "sound/sound_system.h"
#include "support/file_text.h"
#include "support/settings_guard.h"
#include "support/source_dir.h"

namespace zyn::mission {

constexpr int32_t kMainParty = 3;
constexpr int32_t kEnemyParty = 5;
constexpr int64_t kFirstEventTrace = 190;
constexpr int64_t kLastEventTrace = 200;

class MissionStartTest : public FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        // Events -19 and -20 trace what they see; two groups of 2 (5 at the battle size).
        std::ostringstream text;
        text << "1\nmt_battle Battle 0 0 Battle\n2\n"
             << "0 4098 0 0 2 0\n"
             << "1 8193 0 0 2 0\n"
             << "2\n"
             << "-19 0 0\n"
             << script::block_text({{script::kTestTrace, {kFirstEventTrace}}})
             << script::block_text({{script::kTestTrace, {kFirstEventTrace + 1}}}) << "-20 0 0\n"
             << script::block_text({{script::kTestTrace, {kLastEventTrace}}})
             << script::block_text({{script::kTestTrace, {kLastEventTrace + 1}}});
        load_flat_site_battle(text.str());
        campaign().parties = {
            {kMainParty, {.stacks = {{kCaptain, 1, 0, 0, 0}, {kSoldier, 40, 0, 0, 0}}}},
            {kEnemyParty, {.stacks = {{kSoldier, 60, 0, 0, 0}}}},
        };
        the_mission().prepare(0, 0, 0, 0, {-1, kEnemyParty}, 0, 1);
    }
    std::vector<int64_t>& trace() { return m_executor.trace; }
};

constexpr uint32_t kSkyFogColour = 0xFF102030;
constexpr float kSkySunHeading = 40.0f;

// The flat site under one skybox whose mesh is the Sample's barrel, and a
// post-effect table with an interior record; both tables are put back.
class MissionStartSkyTest : public MissionStartTest {
protected:
    void SetUp() override
    {
        MissionStartTest::SetUp();
        m_resources = std::make_unique<resources::ResourceManager>();
        resources::replace_resource_manager(m_resources.get());
        const std::string path = test_support::source_dir() + "/game/CommonRes/common_props.brf";
        const std::optional<std::string> bytes = test_support::read_file_bytes(path);
        ASSERT_TRUE(bytes.has_value()) << path;
        core::EngineString error;
        ASSERT_TRUE(m_resources->read_resource_file(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(),
                                                    core::EngineString(path.c_str()), error))
            << error.c_str();
        m_skyboxes = script::skyboxes();
        script::Skybox sky;
        sky.mesh_name = "common_barrel";
        sky.values_a = {kSkySunHeading, 30.0f, 1.0f};
        sky.second_name = "pfx_dusk";
        sky.packed_color = kSkyFogColour;
        script::skyboxes() = {sky};
        m_post_effects = script::post_effects();
        m_current_post_effect = script::current_post_effect();
        script::PostEffect first;
        first.id = "pfx_default";
        script::PostEffect indoors;
        indoors.id = "pfx_indoors";
        indoors.tonemap_op = 2;
        script::PostEffect dusk;
        dusk.id = "pfx_dusk";
        dusk.tonemap_op = 3;
        script::post_effects() = {first, indoors, dusk};
        script::set_current_post_effect(first);
    }
    void TearDown() override
    {
        the_mission().clear();
        mission_holder().destroy_mission();  // the scene goes before the resources it copied
        mission_holder().create_mission();
        resources::replace_resource_manager(nullptr);
        m_resources.reset();
        script::skyboxes() = m_skyboxes;
        script::post_effects() = m_post_effects;
        script::set_current_post_effect(m_current_post_effect);
        MissionStartTest::TearDown();
    }

    std::unique_ptr<resources::ResourceManager> m_resources;
    std::vector<script::Skybox> m_skyboxes;
    std::vector<script::PostEffect> m_post_effects;
    script::PostEffect m_current_post_effect;
};

// A sound system on the silent mixer, started for one test and released
// afterwards, with the switches and the backend choice put back.
class GlobalSoundOnSilentMixer {
public:
    GlobalSoundOnSilentMixer()
    {
        const char* audio = std::getenv("ZYN2_AUDIO");
        m_saved_audio = audio ? audio : "";
        m_had_audio = audio != nullptr;
        ::setenv("ZYN2_AUDIO", "silent", 1);
        m_saved_switch = sound::sound_switches().sound;
        sound::sound_switches().sound = true;
        sound::sound_system().start();
    }
    ~GlobalSoundOnSilentMixer()
    {
        sound::sound_system().close();
        sound::sound_system().release();
        sound::sound_switches().sound = m_saved_switch;
        if (m_had_audio)
            ::setenv("ZYN2_AUDIO", m_saved_audio.c_str(), 1);
        else
            ::unsetenv("ZYN2_AUDIO");
    }

private:
    test_support::SettingsGuard<config::settings::SoundSettings> m_settings{config::settings::sound};
    std::string m_saved_audio;
    bool m_had_audio = false;
    bool m_saved_switch = false;
};

}  // namespace zyn::mission
