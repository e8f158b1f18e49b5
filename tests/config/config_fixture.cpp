/*
 * Puts the global configuration state into a known condition around each test: the store is
 * emptied and the settings go back to their defaults both before and after it, so neither an
 * earlier nor a later test sees its changes. The working folder becomes the temporary home, which
 * gives relative file names their meaning.
 */
#include "config_fixture.h"

#include <filesystem>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "config/config_store.h"
#include "config/rendering_settings.h"
#include "support/file_text.h"

namespace zyn::config {

void restore_default_settings()
{
    using namespace settings;
    battle = {};
    battle_ai = {};
    campaign = {};
    campaign_ai = {};
    dedicated_server = {};
    face_generator = {};
    fake_character_shadows = {};
    flora = {};
    font = {};
    general = {};
    graphics = {};
    http = {};
    input = {};
    item_requirement = {};
    log = {};
    messages = {};
    network = {};
    particle_systems = {};
    physics = {};
    post_fx = {};
    profiling = {};
    reflections = {};
    scene = {};
    server_list = {};
    shadow_map = {};
    sound = {};
    terrain_generator = {};
    threads = {};
    // Set by hand because they are derived while keys are read: 28 goes with bCanCrouch off, and
    // 251 is the default player limit of 250 plus one.
    agent_replicated_value_count = 28;
    team_record_count = 251;
}

void ConfigFixture::SetUp()
{
    config_store.clear();
    restore_default_settings();
    std::filesystem::current_path(m_home.path());
}

void ConfigFixture::TearDown()
{
    config_store.clear();
    restore_default_settings();
}

std::string ConfigFixture::home_path(const std::string& relative) const { return m_home.path() + "/" + relative; }

std::string ConfigFixture::write_home_file(const std::string& relative, const std::string& bytes) const
{
    return m_home.write_file(relative, bytes);
}

std::string ConfigFixture::read_whole_file(const std::string& path)
{
    return test_support::read_file_bytes(path).value_or("<missing>");
}

}  // namespace zyn::config
