// The agents' sounds through the program's own wiring: a started battle on
// the flat site, a blow that reaches its victim through the mission's hit
// queue, and the victim's step with the hit, heard in the silent mixer
// behind the program's sound system.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mission/agent/agent_sound_fixture.h"
#include "mission/flat_site_battle_fixture.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/combat/hit.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "scene/entities/entity.h"
#include "script/items/item_kind.h"

namespace zyn::mission {
namespace {

constexpr int32_t kMainParty = 3;
constexpr int32_t kEnemyParty = 5;

class AgentSoundWiringTest : public FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        load_flat_site_battle("1\nmt_battle Battle 0 0 Battle\n2\n0 4098 0 0 2 0\n1 8193 0 0 2 0\n0\n");
        campaign().parties = {
            {kMainParty, {.stacks = {{kCaptain, 1, 0, 0, 0}, {kSoldier, 4, 0, 0, 0}}}},
            {kEnemyParty, {.stacks = {{kSoldier, 6, 0, 0, 0}}}},
        };
        the_mission().prepare(0, 0, 0, 0, {-1, kEnemyParty}, 0, 1);
        m_sound = std::make_unique<ProgramSilentSound>(
            std::vector<std::string>{"snd_blunt_hit", "snd_metal_hit_low_armor_low_damage", "snd_footstep_grass",
                                     "snd_shield_broken", "snd_man_cheer"});
    }
    void TearDown() override
    {
        the_mission().clear();
        m_sound.reset();
        FlatSiteBattleTest::TearDown();
    }

    std::unique_ptr<ProgramSilentSound> m_sound;
};

TEST_F(AgentSoundWiringTest, ABlowOnASpawnedAgentIsHeardAtItsHead)
{
    Mission& m = the_mission();
    m.start();
    m.get_team_relations(0).relations[1] = kRelationHostile;
    m.get_team_relations(1).relations[0] = kRelationHostile;
    Agent* sides[2] = {nullptr, nullptr};
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        if (m.get_agent(id).is_human())
            sides[m.get_agent(id).team] = &m.get_agent(id);
    ASSERT_NE(sides[0], nullptr);
    ASSERT_NE(sides[1], nullptr);
    Agent& victim = *sides[1];
    ASSERT_NE(victim.entity, nullptr);
    EXPECT_TRUE(m_sound->playing("snd_blunt_hit").empty());

    Hit hit;
    hit.attacker = sides[0]->id();
    hit.raw_damage = 5.0f;
    hit.damage_type = 2;
    hit.bone = 12;
    queue_hit(*sides[0], victim, hit);
    ASSERT_EQ(victim.has_pending_hit, 1);
    victim.apply_pending_hit();

    const std::vector<platform::MixerChannel> heard = m_sound->playing("snd_blunt_hit");
    ASSERT_EQ(heard.size(), 1u) << "a blow without a weapon thuds";
    // Where the victim's body stands, at its head's height.
    EXPECT_FLOAT_EQ(heard[0].position.x, victim.entity->origin().x);
    EXPECT_FLOAT_EQ(heard[0].position.y, victim.entity->origin().y);
    EXPECT_FLOAT_EQ(heard[0].position.z, victim.get_head_sound_position().z);
    EXPECT_GE(heard[0].frequency, ProgramSilentSound::kSampleRate / 1.15f);
    EXPECT_LE(heard[0].frequency, ProgramSilentSound::kSampleRate * 1.15f);

    // A footstep event of the victim's sequence plays its step on the grass.
    fire_sequence_event(victim, kLowerChannel, victim.channels[kLowerChannel].action, 0, kSequenceFootsteps);
    EXPECT_EQ(m_sound->playing("snd_footstep_grass").size(), 1u);
}

TEST_F(AgentSoundWiringTest, AShieldThatBreaksIsHeardBreakingAtItsBearersHead)
{
    script::ItemText shield;
    shield.id = "itm_test_shield";
    shield.flags = script::kItemTypeShield;
    shield.hit_points = 20;
    load_item_kinds({shield});
    Mission& m = the_mission();
    m.start();
    Agent* bearer = nullptr;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        if (m.get_agent(id).is_human() && !bearer)
            bearer = &m.get_agent(id);
    ASSERT_NE(bearer, nullptr);
    ASSERT_NE(bearer->entity, nullptr);
    bearer->items[1] = script::ItemSlot(0, 20);  // 20 hit points
    bearer->wielded[1] = 1;
    bearer->take_shield_damage(5, bearer->position, core::Vec4{0.0f, 1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(m_sound->playing("snd_shield_broken").empty()) << "a shield that holds makes no such sound";
    bearer->take_shield_damage(100, bearer->position, core::Vec4{0.0f, 1.0f, 0.0f, 0.0f});
    const std::vector<platform::MixerChannel> heard = m_sound->playing("snd_shield_broken");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FLOAT_EQ(heard[0].frequency, ProgramSilentSound::kSampleRate) << "without a pitch spread";
    EXPECT_FLOAT_EQ(heard[0].position.z, bearer->get_head_sound_position().z);
}

// A soldier told to cheer in the mission's frame plays the cheer and raises
// his skin's cheering voice where he stands, at most three times a battle.
TEST_F(AgentSoundWiringTest, ACheerInTheMissionsFrameRaisesTheSkinsCheeringVoice)
{
    constexpr int32_t kCheerVoice = 6;
    constexpr int32_t kCheerSound = 4;  // "snd_man_cheer", the fifth sound named above
    constexpr float kFrame = 0.02f;
    // One skin, whose cheering voice is that sound; the module's skins come back at the end.
    struct OneVoicedSkin {
        OneVoicedSkin()
        {
            saved.swap(resources::face_params().skins);
            saved_count = resources::face_params().skin_count;
            auto voiced = std::make_unique<resources::Skin>();
            voiced->voices.fill(-1);
            voiced->voices[kCheerVoice] = kCheerSound;
            resources::face_params().skins.push_back(std::move(voiced));
            resources::face_params().skin_count = 1;
        }
        ~OneVoicedSkin()
        {
            resources::face_params().skins.swap(saved);
            resources::face_params().skin_count = saved_count;
        }
        std::vector<std::unique_ptr<resources::Skin>> saved;
        int32_t saved_count = 0;
    } skins;

    Mission& m = the_mission();
    m.start();
    Agent* cheering = nullptr;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use() && !cheering;
         m.agent_pool.next_live_index(id))
        if (m.get_agent(id).is_human() && m.get_agent(id).team == 0)
            cheering = &m.get_agent(id);
    ASSERT_NE(cheering, nullptr);
    ASSERT_NE(cheering->entity, nullptr);
    cheering->skin = 0;
    cheering->controller = kControllerLocalPlayer;
    // The site's battle has no action table: no cheer holds the upper body
    // between the presses, and each press is a new cheer until the third.
    int32_t cheers_heard = 0;
    for (int32_t press = 0; press < 5; ++press) {
        m_sound->stop_all();
        cheering->action_controls = kInputCheer;
        m.update(kFrame, false);
        const std::vector<platform::MixerChannel> voice = m_sound->playing("snd_man_cheer");
        cheers_heard += voice.empty() ? 0 : 1;
        if (press < 3) {
            ASSERT_EQ(voice.size(), 1u) << "cheer " << press + 1;
            EXPECT_FLOAT_EQ(voice[0].position.x, cheering->entity->origin().x);
            EXPECT_FLOAT_EQ(voice[0].position.y, cheering->entity->origin().y);
        }
    }
    EXPECT_EQ(cheers_heard, 3) << "a fourth cheer never plays";
}

}  // namespace
}  // namespace zyn::mission
