// A rider of a started battle with the Sample's skeletons, horse and
// actions, galloping through the mission's frames: the lance he couches
// slides forward in his hand by a share of its length as the couch blends
// in, and counts as couched (for the charge's blows) once it has.

#include <gtest/gtest.h>

#include <algorithm>

#include "mission/agent/combat/combat_controls.h"
#include "mission/ai/ai_sample_battle_fixture.h"
#include "mission/mission.h"
#include "resources/characters/agent_visual.h"
#include "resources/files/record_lookups.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {
namespace {

constexpr float kCouchedLanceFrame = 1.0f / 60.0f;
constexpr uint64_t kLance = 0x80000000ull;  // item flag: held couched on a horse
constexpr uint64_t kShiftsWhenCouched = 0x40000000ull;
constexpr uint64_t kHeroKeepingEquipment = 0x10 | 0x1000;

class AgentCouchedLanceMissionTest : public SampleSoldierEachSideTest {
protected:
    void SetUp() override
    {
        SampleSoldierEachSideTest::SetUp();
        if (HasFatalFailure())
            return;
        m_spear = script::find_item_kind_by_id("itm_ash_spear");
        m_horse = script::find_item_kind_by_id("itm_pack_horse");
        ASSERT_GE(m_spear, 0);
        ASSERT_GE(m_horse, 0);
        resources::look_up_item_kind_skeletons();           // the horse's, as module loading binds it
        script::get_item_kind(m_horse).missile_speed = 60;  // fast enough to charge
        // The captain rides out on the horse he keeps.
        script::Troop& captain = script::get_troop(kCaptain);
        captain.flags |= kHeroKeepingEquipment;
        captain.equipment[script::kEquipmentHorse] = script::ItemSlot(m_horse);
    }

    // The captain on his horse at (x, y) facing +y, the spear in hand.
    Agent& spawn_lancer(float x, float y)
    {
        SpawnRequest request;
        request.frame.set_identity();
        request.frame.origin = core::Vec4{x, y, 0.0f, 0.0f};
        request.troop = kCaptain;
        request.team = 0;
        request.command_group = 0;
        const int32_t id = the_mission().spawn_agent_with_horse(request);
        EXPECT_GE(id, 0);
        Agent& rider = the_mission().get_agent(id);
        EXPECT_TRUE(rider.has_mount());
        for (script::ItemSlot& slot : rider.items)
            slot = script::ItemSlot();
        rider.items[0] = script::ItemSlot(m_spear);
        rider.wielded = {0, -1};
        rider.refresh_equipment();
        rider.controller = kControllerLocalPlayer;
        return rider;
    }

    // The origin, along the holding bone, of the spear's mesh.
    static float spear_offset(const Agent& rider)
    {
        return rider.visual->slots[static_cast<size_t>(resources::kSlotFirstWeapon + 0)].frame.origin.y;
    }

    int32_t m_spear = -1;
    int32_t m_horse = -1;
};

TEST_F(AgentCouchedLanceMissionTest, ACouchedLanceSlidesForwardInTheHandByAShareOfItsLength)
{
    struct Case {
        const char* what;
        uint64_t flags;  // added to the spear's
        int32_t length;  // centimetres
        float shift;     // metres, once the couch has blended in
    };
    const Case cases[] = {
        {"a long lance: at most half a metre", kLance | kShiftsWhenCouched, 300, 0.5f},
        {"a short lance: 18 % of its length", kLance | kShiftsWhenCouched, 200, 0.36f},
        {"a lance that stays where it is held", kLance, 300, 0.0f},
    };
    Mission& m = the_mission();
    m.start();
    const uint64_t spear_flags = script::get_item_kind(m_spear).flags;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script::get_item_kind(m_spear).flags = spear_flags | c.flags;
        script::get_item_kind(m_spear).weapon_length = c.length;
        Agent& rider = spawn_lancer(10.0f, -20.0f);
        ASSERT_TRUE(rider.has_mount());
        const float held = script::get_item_kind(m_spear).get_hold_frame().origin.y;
        EXPECT_FLOAT_EQ(spear_offset(rider), held);
        // Spurred on to a charge, then the lance couched for two seconds.
        int32_t frame = 0;
        for (; frame < 60 * 10 && rider.get_mount().local_speed[1] < 7.0f; ++frame) {
            rider.action_controls = kInputFaster;
            m.update(kCouchedLanceFrame, false);
        }
        ASSERT_GT(rider.get_mount().local_speed[1], 7.0f) << "the horse gallops within 10 s";
        float largest = 0.0f;
        for (frame = 0; frame < 120; ++frame) {
            rider.action_controls = kInputFaster;
            rider.couching_lance = 1;
            m.update(kCouchedLanceFrame, false);
            largest = std::max(largest, rider.lance_shift);
        }
        EXPECT_EQ(rider.channels[kUpperChannel].action, 133) << "couched";
        EXPECT_TRUE(rider.is_couching_lance()) << "the couch has blended in: its blows strike as a charge";
        EXPECT_NEAR(rider.lance_shift, c.shift, 1e-4f);
        EXPECT_NEAR(spear_offset(rider), held + c.shift, 1e-4f);
        EXPECT_LE(largest, c.shift + 1e-4f);
        m.clear();
        m.prepare(0, 0, 0, 0, {-1, kEnemyPartyId}, 0, 1);
        m.start();
    }
    script::get_item_kind(m_spear).flags = spear_flags;
}

}  // namespace
}  // namespace zyn::mission
