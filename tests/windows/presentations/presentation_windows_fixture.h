#pragma once
// The presentation windows' tests: the real presentation and quick battle
// windows in their slots, a stand-in that notes how it was opened in every
// other slot, a fresh campaign game whose pending screens the test pushes,
// presentations.txt records of the test's choosing, and the windows driven
// by the window harness. Everything goes back afterwards.

#include <cstdint>
#include <string>
#include <vector>

#include "core/math/vec2.h"
#include "script/script_fixture.h"
#include "support/window_harness.h"
#include "ui/window_stack/game_window.h"

namespace zyn::ui {
class Presentation;
}

namespace zyn::windows {

// What a stand-in found in its fields when it was created.
struct Opening {
    int32_t id;
    int32_t mode;
    int32_t subject;
    int32_t next_window;
    bool operator==(const Opening&) const = default;
};

class StandInWindow final : public ui::GameWindow {
public:
    StandInWindow(int32_t id, std::vector<Opening>& openings) : m_id(id), m_openings(openings) {}
    void create() override { m_openings.push_back({m_id, mode, subject, next_window}); }
    [[nodiscard]] bool is_top_level() const override { return true; }

private:
    int32_t m_id;
    std::vector<Opening>& m_openings;
};

class PresentationWindowsTest : public script::ScriptTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // presentations.txt of these names; each record's triggers record, by
    // kTestTrace, the code they ran for (60 load, 62 a value change with
    // the overlay in reg0).
    void read_presentations(const std::vector<std::string>& names);
    void push_pending(int32_t kind, int32_t argument = 0);
    // An overlay as the presentation's scripts make one: a button over the
    // middle of the screen, kButtonCentre inside it; its overlay id.
    static int32_t add_middle_button(ui::Presentation& presentation);
    static constexpr core::Vec2 kButtonCentre{0.5f, 0.35f};
    [[nodiscard]] static std::vector<int32_t> pending_kinds();

    std::vector<Opening> openings;
    test_support::WindowHarness harness;
};

}  // namespace zyn::windows
