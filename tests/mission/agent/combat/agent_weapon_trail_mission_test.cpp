// The trail of a swung sword in a started battle with the Sample's
// skeleton, actions and sword, through the mission's frames: a player's
// swing draws a trail while its release sweeps the air, plain or fading as
// [Battle] iWeaponTrails asks, none at all when it is 0 and none for a
// thrust; the trail is gone once the swing is over.

#include <gtest/gtest.h>

#include <algorithm>

#include "config/battle_settings.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/ai/ai_sample_battle_fixture.h"
#include "mission/mission.h"
#include "script/items/item_kind.h"
#include "support/settings_guard.h"

namespace zyn::mission {
namespace {

constexpr float kAgentWeaponTrailMissionFrame = 1.0f / 60.0f;

class AgentWeaponTrailMissionTest : public SampleSoldierEachSideTest {
protected:
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};
};

TEST_F(AgentWeaponTrailMissionTest, ASwingDrawsATrailAsTheTrailSettingAsks)
{
    struct Case {
        const char* what;
        int32_t trails;     // [Battle] iWeaponTrails
        int32_t direction;  // of the attack
        bool shown;         // on some frame of the release
        bool fading;        // its alpha below full
    };
    const Case cases[] = {
        {"no trails", 0, kDirectionRight, false, false},
        {"trails without the fade", 1, kDirectionRight, true, false},
        {"fading trails", 2, kDirectionRight, true, true},
        {"fading trails, a left swing", 2, kDirectionLeft, true, true},
        {"a thrust draws none", 2, kDirectionThrust, false, false},
    };
    Mission& m = the_mission();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config::settings::battle.iWeaponTrails = c.trails;
        Agent* soldier = start_with_players_soldier(script::ItemSlot(script::find_item_kind_by_id("itm_arming_sword")),
                                                    10.0f, -20.0f);
        ASSERT_NE(soldier, nullptr);
        Agent& man = *soldier;
        // Half a second to stand, half a second holding the attack, then let go.
        for (int32_t frame = 0; frame < 30; ++frame)
            m.update(kAgentWeaponTrailMissionFrame, false);
        for (int32_t frame = 0; frame < 30; ++frame) {
            man.action_controls = attack_direction_to_bit(c.direction);
            m.update(kAgentWeaponTrailMissionFrame, false);
        }
        ASSERT_EQ(man.attack.attack_phase, kAttackReadying);
        int32_t shown_frames = 0;
        uint32_t lowest_alpha = 0xFF;
        uint32_t colour = 0;
        bool released = false;
        for (int32_t frame = 0; frame < 90; ++frame) {
            man.action_controls = 0;
            m.update(kAgentWeaponTrailMissionFrame, false);
            released = released || man.attack.attack_phase == kAttackReleasing;
            if (man.weapon_trail.shown) {
                ++shown_frames;
                lowest_alpha = std::min(lowest_alpha, man.weapon_trail.argb >> 24);
                colour = man.weapon_trail.argb & 0x00FFFFFFu;
                EXPECT_EQ(man.weapon_trail.frame.origin.x, man.attack.blade_frame().origin.x);
                EXPECT_EQ(man.weapon_trail.frame.origin.y, man.attack.blade_frame().origin.y);
            }
        }
        EXPECT_TRUE(released);
        EXPECT_EQ(shown_frames > 0, c.shown) << shown_frames << " frames";
        if (c.shown) {
            EXPECT_EQ(colour, 0x00FFFFFFu) << "white";
            if (c.fading) {
                EXPECT_LT(lowest_alpha, 0xFFu);
                EXPECT_GE(lowest_alpha, 120u) << "never below half of 240";
            } else {
                EXPECT_EQ(lowest_alpha, 0xFFu);
            }
        }
        EXPECT_FALSE(man.weapon_trail.shown) << "the swing is over";
        m.clear();
        prepare_soldier_on_each_side();
    }
}

}  // namespace
}  // namespace zyn::mission
