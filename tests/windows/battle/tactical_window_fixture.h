#pragma once
// The tactical window's tests: a battle on the flat test site (the captain,
// the player's agent, with a soldier beside him and one soldier of the
// enemy), the real tactical and message windows in their slots and a
// stand-in that notes how it was opened in every other slot, the window's
// HUD parts replaced by ones that note each call in one list (with the
// mission's frame), the template's key triggers noting their codes and
// returning the result in global variable 0, and the battle keys bound to
// their default keys. The windows are driven by the window harness; all of
// it goes back afterwards.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/game_keys.h"
#include "mission/flat_site_battle_fixture.h"
#include "support/window_harness.h"
#include "ui/window_stack/game_window.h"
#include "windows/battle/tactical_network.h"
#include "windows/battle/tactical_parts.h"

namespace zyn::windows {

class TacticalWindow;

// What a stand-in found in its fields when it was created.
struct TacticalOpening {
    int32_t id;
    int32_t mode;
    int32_t next_window;
    bool operator==(const TacticalOpening&) const = default;
};

class TacticalStandInWindow final : public ui::GameWindow {
public:
    TacticalStandInWindow(int32_t id, std::vector<TacticalOpening>& openings) : m_id(id), m_openings(openings) {}
    void create() override { m_openings.push_back({m_id, mode, next_window}); }
    [[nodiscard]] bool is_top_level() const override { return true; }

private:
    int32_t m_id;
    std::vector<TacticalOpening>& m_openings;
};

// One call of a part: its name and the seconds it was given.
struct TacticalCall {
    std::string what;
    float seconds;
};

class RecordingPart final : public TacticalPart {
public:
    RecordingPart(const char* name, std::vector<TacticalCall>& calls) : m_name(name), m_calls(calls) {}
    void update(TacticalWindow& window, float seconds) override { m_calls.push_back({m_name, seconds}); }

private:
    const char* m_name;
    std::vector<TacticalCall>& m_calls;
};

// A multiplayer game whose server has ended the round.
class FakeTacticalNetwork final : public TacticalNetwork {
public:
    [[nodiscard]] int32_t own_peer_index() const override { return 0; }
    void send_player_in_menu(bool in_menu) override { sent.push_back(in_menu ? "in menu" : "back"); }
    void store_own_player_in_menu(bool in_menu) override { sent.push_back(in_menu ? "stored in menu" : "stored back"); }
    [[nodiscard]] bool mission_end_requested() const override { return end_requested; }
    void roll_random_value() override { sent.push_back("roll"); }
    void broadcast_start_map() override { sent.push_back("start map"); }
    void send_join() override { sent.push_back("join"); }
    void reset_for_new_mission() override { sent.push_back("reset"); }
    void mark_own_peer_present() override { sent.push_back("present"); }
    [[nodiscard]] NextMapValues next_map() const override { return {0, 0}; }
    void stop_network_thread() override { sent.push_back("stop"); }

    bool end_requested = true;
    std::vector<std::string> sent;
};

class TacticalWindowTest : public mission::FlatSiteBattleTest {
protected:
    static constexpr int32_t kNextWindow = 4;  // where the battle was started from
    static constexpr int32_t kResultVariable = 0;

    void SetUp() override;
    void TearDown() override;

    // The battle started on the flat site; the tactical window opened over it.
    void start_battle();
    [[nodiscard]] static TacticalWindow& window();
    // Every part of the window notes its calls into `calls`.
    void record_parts();
    // The template triggers' decision: the trigger result they leave.
    static void set_trigger_decision(int64_t result);
    // The codes of the template's triggers that ran since the last call.
    [[nodiscard]] std::vector<int64_t> take_trigger_codes();

    std::vector<TacticalOpening> openings;
    std::vector<TacticalCall> calls;
    test_support::WindowHarness harness;

private:
    std::array<std::array<input::GameKey, input::kGameKeySlots>, input::kGameKeyCount> m_saved_keys{};
};

}  // namespace zyn::windows
