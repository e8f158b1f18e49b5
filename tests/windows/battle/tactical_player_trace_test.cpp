#include "windows/battle/tactical_player_trace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "mission/agent/animation/action_channel.h"
#include "mission/agent/combat/attack_state.h"
#include "support/log_capture.h"
#include "support/temp_home.h"
#include "windows/battle/battle_input_fixture.h"

namespace zyn::windows {
namespace {

// The overswing of a one-handed weapon: its ready and release actions and
// the two reactions that follow a release that met something.
constexpr int32_t kTraceOverswingReady = 235;
constexpr int32_t kTraceOverswingRelease = 236;
constexpr int32_t kTraceOverswingRecoil = 238;
constexpr int32_t kTraceCouchedLanceRecoil = 128;

class TacticalPlayerTraceTest : public BattleInputTest {
protected:
    void SetUp() override
    {
        BattleInputTest::SetUp();
        m_log.emplace(m_home.path());
        ASSERT_TRUE(core::open_log());
    }
    void TearDown() override
    {
        m_log.reset();
        BattleInputTest::TearDown();
    }

    test_support::TempHome m_home;
    std::optional<test_support::LogCapture> m_log;
};

// A blocked blow ends the attack at once (the attack state goes idle while
// the recoil plays), a weak hit recoils through the recoiling state, and a
// couched lance recoils with no attack reaction at all: each is one recoil
// in the log, the block named as such, however many frames it plays.
TEST_F(TacticalPlayerTraceTest, EachRecoilIsLoggedOnceAndABlockIsNamed)
{
    struct Frame {
        const char* what;
        int32_t upper_action;
        int32_t attack_phase;
        uint8_t plain_block;
        const char* logged;  // the recoil line of this frame, or none
    };
    const Frame frames[] = {
        {"readying", kTraceOverswingReady, mission::kAttackReadying, 0, nullptr},
        {"released", kTraceOverswingRelease, mission::kAttackReleasing, 0, nullptr},
        {"met a shield", kTraceOverswingRecoil, mission::kAttackIdle, 1,
         "The player's agent's attack recoils off a block"},
        {"the same recoil plays on", kTraceOverswingRecoil, mission::kAttackIdle, 1, nullptr},
        {"readying again", kTraceOverswingReady, mission::kAttackReadying, 0, nullptr},
        {"released again", kTraceOverswingRelease, mission::kAttackReleasing, 0, nullptr},
        {"a weak hit", kTraceOverswingRecoil, mission::kAttackRecoiling, 0, "The player's agent's attack recoils"},
        {"still recoiling", kTraceOverswingRecoil, mission::kAttackRecoiling, 0, nullptr},
        {"over", -1, mission::kAttackIdle, 0, nullptr},
        {"a couched lance struck", kTraceCouchedLanceRecoil, mission::kAttackRecoiling, 0,
         "The player's agent's attack recoils"},
    };
    TacticalPlayerTrace trace;
    trace.update(the_mission());
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        player->channels[mission::kUpperChannel].action = f.upper_action;
        player->attack.attack_phase = f.attack_phase;
        player->attack.plain_block = f.plain_block;
        m_log->clear();
        trace.update(the_mission());
        int32_t recoil_lines = 0;
        for (const std::string& line : m_log->lines())
            recoil_lines += line.find("attack recoils") != std::string::npos ? 1 : 0;
        EXPECT_EQ(recoil_lines, f.logged ? 1 : 0);
        if (f.logged) {
            EXPECT_TRUE(m_log->logged(f.logged));
        }
    }
    m_log->clear();
    trace.finish(the_mission());
    EXPECT_TRUE(m_log->logged("after 2 attacks, 3 recoils and 0 shots"));
}

}  // namespace
}  // namespace zyn::windows
