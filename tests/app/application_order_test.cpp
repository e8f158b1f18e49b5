// Start-up, tick and shutdown order against recording fakes of the services
// of later subsystems.

#include "app/application.h"
#include "app/engine_services.h"
#include "core/game_context.h"
#include "core/log.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

struct Recorder {
    Calls calls;
    void add(const char* name) { calls.emplace_back(name); }
};

class FakeResources final : public ResourceServices {
public:
    explicit FakeResources(Recorder& r) : m_r(r) {}
    void start() override { m_r.add("resources.start"); }
    void load_blacklist() override { m_r.add("resources.load_blacklist"); }
    void load_core_resources() override { m_r.add("resources.load_core_resources"); }
    void init_renderer() override { m_r.add("renderer.init"); }
    int32_t presented_frame_count() const override { return 7; }
    void dump_usage() override { m_r.add("resources.dump_usage"); }
private:
    Recorder& m_r;
};

class FakeUi final : public UiServices {
public:
    explicit FakeUi(Recorder& r) : m_r(r) {}
    void load_fonts() override { m_r.add("ui.load_fonts"); }
    void init() override { m_r.add("ui.init"); }
    void enable_message_queue() override { m_r.add("ui.enable_message_queue"); }
    void hand_character(int32_t c) override { m_r.calls.push_back("ui.char " + std::to_string(c)); }
    void update_input(float s) override { m_r.calls.push_back("ui.update_input " + std::to_string(s)); }
    void delete_fonts() override { m_r.add("ui.delete_fonts"); }
private:
    Recorder& m_r;
};

class FakeWindows final : public WindowServices {
public:
    explicit FakeWindows(Recorder& r) : m_r(r) {}
    void create_game_windows() override { m_r.add("windows.create"); }
    void switch_to(int32_t id) override { m_r.calls.push_back("windows.switch_to " + std::to_string(id)); }
    void handle_global_hotkeys() override { m_r.add("windows.hotkeys"); }
    void update_top_window(float s) override { m_r.calls.push_back("windows.update " + std::to_string(s)); }
    void delete_game_windows() override { m_r.add("windows.delete"); }
private:
    Recorder& m_r;
};

class FakeNetwork final : public NetworkServices {
public:
    explicit FakeNetwork(Recorder& r) : m_r(r) {}
    void init() override { m_r.add("net.init"); }
    void stop_threads() override { m_r.add("net.stop_threads"); }
    void lock() override { m_r.add("net.lock"); }
    void unlock() override { m_r.add("net.unlock"); }
    void kick_listed_peers() override { m_r.add("net.kick"); }
    void client_update() override { m_r.add("net.client_update"); }
    void client_reset_removed_peers() override { m_r.add("net.client_reset_removed"); }
    void client_send() override { m_r.add("net.client_send"); }
    void server_update() override { m_r.add("net.server_update"); }
    void server_send_snapshots() override { m_r.add("net.server_snapshots"); }
    void server_remove_listed_peers() override { m_r.add("net.server_remove"); }
    void server_prepare_sends() override { m_r.add("net.server_prepare"); }
    void server_send_packets() override { m_r.add("net.server_send"); }
    void control_bandwidth(int32_t mode) override { m_r.calls.push_back("net.bandwidth " + std::to_string(mode)); }
    void deliver_http_results() override { m_r.add("net.http"); }
private:
    Recorder& m_r;
};

class FakeLua final : public LuaServices {
public:
    explicit FakeLua(Recorder& r) : m_r(r) {}
    bool has_state() const override { return true; }
    int32_t stack_size() const override { return stack; }
    void clear_stack() override { m_r.add("lua.clear_stack"); stack = 0; }
    int32_t stack = 0;
private:
    Recorder& m_r;
};

class FakeMission final : public MissionServices {
public:
    explicit FakeMission(Recorder& r) : m_r(r) {}
    void create_mission() override { m_r.add("mission.create"); exists = true; }
    bool has_mission() const override { return exists; }
    void destroy_mission() override { m_r.add("mission.destroy"); exists = false; }
    bool exists = false;
private:
    Recorder& m_r;
};

class FakeCampaign final : public CampaignServices {
public:
    explicit FakeCampaign(Recorder& r) : m_r(r) {}
    bool has_game() const override { return exists; }
    void destroy_game() override { m_r.add("game.destroy"); exists = false; }
    bool exists = false;
private:
    Recorder& m_r;
};

class FakePhysics final : public PhysicsServices {
public:
    explicit FakePhysics(Recorder& r) : m_r(r) {}
    void start() override { m_r.add("physics.start"); }
    bool has_world() const override { return world; }
    void clear_world() override { m_r.add("physics.clear"); }
    void shut_down() override { m_r.add("physics.shut_down"); }
    bool world = false;
private:
    Recorder& m_r;
};

class FakeRecords final : public ModuleRecordServices {
public:
    explicit FakeRecords(Recorder& r) : m_r(r) {}
    void free_module_records() override { m_r.add("records.free"); }
private:
    Recorder& m_r;
};

class ApplicationOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineServices& s = engine_services();
        saved = s;
        s.resources = &resources;
        s.ui = &ui;
        s.windows = &windows;
        s.network = &network;
        s.lua = &lua;
        s.mission = &mission;
        s.campaign = &campaign;
        s.physics = &physics;
        s.module_records = &records;
        setenv("ZYN2_HOME", home.path().c_str(), 1);
        app = std::make_unique<Application>();
        set_application(app.get());
        log.emplace(home.path());
        ASSERT_TRUE(open_log());
    }
    void TearDown() override
    {
        log.reset();
        set_application(nullptr);
        app.reset();
        engine_services() = saved;
        game_context().network_mode = NetworkMode::single_player;
        unsetenv("ZYN2_HOME");
    }

    std::vector<std::string> logged() { return log->file_lines(); }

    TempHome home;
    std::optional<LogCapture> log;
    Recorder rec;
    FakeResources resources{rec};
    FakeUi ui{rec};
    FakeWindows windows{rec};
    FakeNetwork network{rec};
    FakeLua lua{rec};
    FakeMission mission{rec};
    FakeCampaign campaign{rec};
    FakePhysics physics{rec};
    FakeRecords records{rec};
    EngineServices saved;
    std::unique_ptr<Application> app;
};

}  // namespace

TEST_F(ApplicationOrderTest, StartUpRunsItsServicesInOrder)
{
    app->start_up();
    EXPECT_EQ(rec.calls, (Calls{"resources.load_blacklist", "resources.load_core_resources", "renderer.init",
                                "ui.load_fonts", "ui.init", "ui.enable_message_queue", "windows.create",
                                "windows.switch_to 2"}));
    EXPECT_EQ(logged(), (std::vector<std::string>{"Loading resource blacklist...", "Loading core resources...",
                                                  "Initializing renderer...", "Loading font...",
                                                  "Initializing window manager...", "Creating game windows..."}));
}

TEST_F(ApplicationOrderTest, TickOrderByNetworkMode)
{
    struct Case {
        NetworkMode mode;
        Calls expected;
    };
    const Case cases[] = {
        {NetworkMode::single_player, {"ui.char 65", "ui.update_input 0.100000", "net.http", "windows.hotkeys", "windows.update 0.100000",
             "net.lock", "net.kick", "net.unlock"}},
        {NetworkMode::client, {"ui.char 65", "ui.update_input 0.100000", "net.client_update", "net.http", "windows.hotkeys",
             "windows.update 0.100000", "net.lock", "net.kick", "net.client_reset_removed", "net.client_send",
             "net.unlock", "net.bandwidth 1"}},
        {NetworkMode::hosted_server, {"ui.char 65", "ui.update_input 0.100000", "net.server_update", "net.server_snapshots", "net.http",
             "windows.hotkeys", "windows.update 0.100000", "net.lock", "net.kick", "net.server_remove",
             "net.server_prepare", "net.server_send", "net.unlock", "net.bandwidth 3"}},
    };
    for (const Case& c : cases) {
        rec.calls.clear();
        game_context().network_mode = c.mode;
        app->last_char = 65;
        app->frame_time = 0.5;  // clamped to 0.1
        app->tick();
        EXPECT_EQ(rec.calls, c.expected) << "mode " << static_cast<int32_t>(c.mode);
        EXPECT_EQ(app->last_char, -1);
    }
}

TEST_F(ApplicationOrderTest, TickEmptiesALuaStackOfMoreThanAHundredValues)
{
    lua.stack = 100;
    app->tick();
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "lua.clear_stack"), 0);
    lua.stack = 101;
    app->tick();
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "lua.clear_stack"), 1);
}

TEST_F(ApplicationOrderTest, ShutDownTearsDownInOrder)
{
    mission.exists = true;
    campaign.exists = true;
    physics.world = true;
    app->shut_down();
    EXPECT_EQ(rec.calls, (Calls{"net.stop_threads", "game.destroy", "mission.destroy", "records.free",
                                "ui.delete_fonts", "windows.delete", "physics.clear", "physics.shut_down",
                                "resources.dump_usage"}));
    const std::vector<std::string> lines = logged();
    const std::vector<std::string> expected = {
        "Saving configuration...", "Exiting game at frame 7...", "Exiting sound manager...",
        "Exiting network manager...", "Deleting game...", "Deleting mission...", "Deleting resources...",
        "Deleting font...", "Deleting game windows...", "Exiting sound manager...", "Exiting physics manager..."};
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
}

TEST_F(ApplicationOrderTest, ShutDownWithoutGameOrWorldOnlyLogs)
{
    app->shut_down();
    EXPECT_EQ(rec.calls, (Calls{"net.stop_threads", "records.free", "ui.delete_fonts", "windows.delete",
                                "physics.shut_down", "resources.dump_usage"}));
}
