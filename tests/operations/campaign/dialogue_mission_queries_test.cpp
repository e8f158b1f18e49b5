// What scripts ask of the running dialogue and mission through the real
// script machine on the small campaign: the partner troop, its agent, its
// faction and the last quest it gave that still runs; the troop and the
// agent that speak in the partner's place; the running mission's site and
// the scripted zoom in fixed point; the setting that hands the zoom to the
// scripts; and what they do without a partner or a running mission.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/quests/quest.h"
#include "config/battle_settings.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "operations/campaign/campaign_operation_support.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_host.h"

namespace zyn::operations {
namespace {

using test_support::reg;

constexpr int64_t kPartnerUnread = 777;
constexpr int32_t kNoPartner = -1;
constexpr uint32_t kQuestOffered = 0x2;         // the quest flag scripts may offer by
constexpr uint32_t kQuestStartedBit = 0x100;    // a started quest's status bit
constexpr uint32_t kQuestCompletedBit = 0x200;  // kept beside the started bit until it concludes

class DialogueMissionQueriesTest : public CampaignOperationTest {
protected:
    void SetUp() override
    {
        CampaignOperationTest::SetUp();
        script::script_record_counts().factions = kFactionCount;
        m_made_mission = mission::mission() == nullptr;
        if (m_made_mission)
            mission::mission_holder().create_mission();
        m_saved_site = mission::mission()->site;
        m_saved_zoom = mission::mission()->scripted_zoom;
    }
    void TearDown() override
    {
        for (const int32_t id : m_added_agents)
            EXPECT_TRUE(mission::mission()->agent_pool.free(id));
        mission::mission()->site = m_saved_site;
        mission::mission()->scripted_zoom = m_saved_zoom;
        if (m_made_mission)
            mission::mission_holder().destroy_mission();
        script::script_record_counts().quests = 0;
        script::script_record_counts().factions = 0;
        CampaignOperationTest::TearDown();
    }
    int64_t stored(script::Opcode opcode)
    {
        context().registers[10] = kPartnerUnread;
        EXPECT_TRUE(run(opcode, {reg(10)}));
        return context().registers[10];
    }
    static campaign::Quest& add_quest(uint32_t flags, uint32_t status, int32_t giver)
    {
        campaign::Quest& quest = game().quests.emplace_back();
        quest.flags = flags;
        quest.status = status;
        quest.progress_a = giver;
        script::script_record_counts().quests = game().quest_count();
        return quest;
    }

    // A live agent of the troop in the mission; its id.
    int32_t add_troop_agent(int32_t troop)
    {
        mission::Mission& m = *mission::mission();
        const int32_t id = m.agent_pool.allocate();
        mission::Agent& agent = m.get_agent(id);
        agent.reset();
        agent.troop = troop;
        agent.status = mission::kAgentAlive;
        m_added_agents.push_back(id);
        return id;
    }
    static campaign::DialogueState& dialogue() { return campaign::dialogue_state(); }

private:
    std::vector<int32_t> m_added_agents;
    bool m_made_mission = false;
    int32_t m_saved_site = 0;
    float m_saved_zoom = 0.0f;
};

TEST_F(DialogueMissionQueriesTest, ThePartnerAndItsFactionAreRead)
{
    struct Case {
        int32_t partner;
        int64_t faction;
    };
    for (const Case& c :
         {Case{kCompanion, kPlayerFaction}, Case{kSoldier, kKingdomFaction}, Case{kBandit, kOutlawFaction}}) {
        campaign::dialogue_state().partner_troop = c.partner;
        EXPECT_EQ(stored(script::kOpStoreDialoguePartnerTroop), c.partner);
        EXPECT_EQ(stored(script::kOpStoreDialoguePartnerFaction), c.faction) << c.partner;
    }
    EXPECT_TRUE(log_lines().empty()) << ::testing::PrintToString(log_lines());
}

// Outside a dialogue there is no partner: its troop reads -1 and its faction
// is refused as the troop check refuses any troop that is none.
TEST_F(DialogueMissionQueriesTest, WithoutAPartnerItsFactionIsRefused)
{
    struct Case {
        int32_t partner;
        const char* error;
    };
    for (const Case& c : {Case{kNoPartner, "Invalid Troop ID: -1"}, Case{kTroopCount, "Invalid Troop ID: 6"}}) {
        clear_log();
        campaign::dialogue_state().partner_troop = c.partner;
        EXPECT_EQ(stored(script::kOpStoreDialoguePartnerTroop), c.partner);
        EXPECT_EQ(stored(script::kOpStoreDialoguePartnerFaction), kPartnerUnread) << c.partner;
        EXPECT_TRUE(logged(c.error)) << ::testing::PrintToString(log_lines());
    }
}

// The last in index order of the started quests with the offer flag that
// the partner gave.
TEST_F(DialogueMissionQueriesTest, ThePartnersQuestIsTheLastStartedOfferedOneItGave)
{
    add_quest(kQuestOffered, kQuestStartedBit, kCompanion);                       // 0
    add_quest(kQuestOffered, kQuestStartedBit, kSoldier);                         // 1
    add_quest(kQuestOffered, kQuestStartedBit | kQuestCompletedBit, kCompanion);  // 2
    add_quest(kQuestOffered, 0, kCompanion);                                      // 3: not started
    add_quest(0, kQuestStartedBit, kCompanion);                                   // 4: not offered
    add_quest(kQuestOffered, kQuestCompletedBit, kVeteran);                       // 5: completed, no longer started
    struct Case {
        int32_t partner;
        int64_t quest;
    };
    for (const Case& c : {Case{kCompanion, 2}, Case{kSoldier, 1}, Case{kVeteran, -1}, Case{kBandit, -1}}) {
        campaign::dialogue_state().partner_troop = c.partner;
        EXPECT_EQ(stored(script::kOpStoreDialoguePartnerQuest), c.quest) << c.partner;
    }
}

// The quest a partner gives through the script machine is the one it then
// asks after.
TEST_F(DialogueMissionQueriesTest, AQuestStartedInTheDialogueIsThePartnersQuest)
{
    add_quest(kQuestOffered, 0, kNoPartner);
    add_quest(kQuestOffered, 0, kNoPartner);
    campaign::dialogue_state().partner_troop = kVeteran;
    EXPECT_EQ(stored(script::kOpStoreDialoguePartnerQuest), -1);
    ASSERT_TRUE(run(script::kOpStartQuest, {0, -1}));
    EXPECT_EQ(stored(script::kOpStoreDialoguePartnerQuest), 0);
    ASSERT_TRUE(run(script::kOpStartQuest, {1, kCompanion}));
    EXPECT_EQ(stored(script::kOpStoreDialoguePartnerQuest), 0) << "the companion gave the second";
    campaign::dialogue_state().partner_troop = kCompanion;
    EXPECT_EQ(stored(script::kOpStoreDialoguePartnerQuest), 1);
}

// Each override is taken only when its id passes the check, and the partner's
// lines are then said by that troop.
TEST_F(DialogueMissionQueriesTest, TheSpeakerOverridesAreSetOnlyForRealTroopsAndLiveAgents)
{
    const int32_t agent = add_troop_agent(kVeteran);
    dialogue().set_partner(kSoldier, -1, kTown, true);
    struct Case {
        script::Opcode opcode;
        int64_t operand;
        int32_t troop_override;
        int32_t agent_override;
        std::string error;  // empty: none
    };
    const Case cases[] = {
        {script::kOpSetDialogueSpeakerTroop, kTroopCount, -1, -1, "Invalid Troop ID: 6"},
        {script::kOpSetDialogueSpeakerTroop, kVeteran, kVeteran, -1, ""},
        {script::kOpSetDialogueSpeakerAgent, agent + 1, kVeteran, -1, "Invalid Agent ID: " + std::to_string(agent + 1)},
        {script::kOpSetDialogueSpeakerAgent, agent, kVeteran, agent, ""},
        {script::kOpSetDialogueSpeakerTroop, -1, kVeteran, agent, "Invalid Troop ID: -1"},
    };
    for (const Case& c : cases) {
        clear_log();
        EXPECT_TRUE(run(c.opcode, {c.operand}));
        EXPECT_EQ(campaign::dialogue_speaker_override_troop(), c.troop_override) << c.opcode << " " << c.operand;
        EXPECT_EQ(dialogue().speaking_agent_override, c.agent_override) << c.opcode << " " << c.operand;
        if (!c.error.empty())
            EXPECT_TRUE(logged(c.error)) << ::testing::PrintToString(log_lines());
        else
            EXPECT_TRUE(log_lines().empty()) << ::testing::PrintToString(log_lines());
    }
    EXPECT_EQ(dialogue().speaker_troop(), kVeteran) << "the partner's line is the overriding troop's";
}

// The very agent talked with, unless the partner is a hero or none was
// talked with: then the mission's last live agent of the partner's troop.
TEST_F(DialogueMissionQueriesTest, ThePartnersAgentIsTheOneTalkedWithOrTheLastOfItsTroop)
{
    // Pool ids are reused: the last in pool order is the higher id.
    const int32_t soldier_a = add_troop_agent(kSoldier);
    const int32_t companion_a = add_troop_agent(kCompanion);
    const int32_t soldier_b = add_troop_agent(kSoldier);
    const int32_t companion_b = add_troop_agent(kCompanion);
    const int32_t first_soldier = std::min(soldier_a, soldier_b);
    const int32_t last_soldier = std::max(soldier_a, soldier_b);
    const int32_t first_companion = std::min(companion_a, companion_b);
    const int32_t last_companion = std::max(companion_a, companion_b);
    struct Case {
        const char* what;
        int32_t troop;
        int32_t agent;
        int64_t stored;
    };
    const Case cases[] = {
        {"a soldier talked with", kSoldier, first_soldier, first_soldier},
        {"a soldier met on the map", kSoldier, -1, last_soldier},
        {"a hero talked with", kCompanion, first_companion, last_companion},
        {"a troop with no agent", kVeteran, -1, -1},
        {"no partner", -1, -1, -1},
    };
    for (const Case& c : cases) {
        dialogue().set_partner(c.troop, c.agent, -1, c.agent < 0);
        EXPECT_EQ(stored(script::kOpStoreDialoguePartnerAgent), c.stored) << c.what;
    }
    // Between missions only the agent talked with is known.
    std::unique_ptr<mission::Mission> running = mission::mission_holder().exchange_mission(nullptr);
    dialogue().set_partner(kSoldier, first_soldier, -1, false);
    EXPECT_EQ(stored(script::kOpStoreDialoguePartnerAgent), first_soldier);
    dialogue().set_partner(kSoldier, -1, -1, true);
    EXPECT_EQ(stored(script::kOpStoreDialoguePartnerAgent), -1);
    mission::mission_holder().exchange_mission(std::move(running));
    EXPECT_TRUE(log_lines().empty()) << ::testing::PrintToString(log_lines());
}

TEST_F(DialogueMissionQueriesTest, TheMissionsSiteIsRead)
{
    for (const int32_t site : {0, 4, 17}) {
        mission::mission()->site = site;
        EXPECT_EQ(stored(script::kOpStoreMissionSite), site);
    }
}

// Stored as the amount times the multiplier (100 here), truncated toward
// zero; set from a fixed-point value.
TEST_F(DialogueMissionQueriesTest, TheScriptedZoomIsReadTruncatedAndSetInFixedPoint)
{
    struct Read {
        float zoom;
        int64_t stored;
    };
    for (const Read& c : {Read{0.0f, 0}, Read{0.999f, 99}, Read{-0.057f, -5}, Read{2.5f, 250}}) {
        mission::mission()->scripted_zoom = c.zoom;
        EXPECT_EQ(stored(script::kOpStoreScriptedZoom), c.stored) << c.zoom;
    }
    struct Set {
        int64_t value;
        float zoom;
    };
    for (const Set& c : {Set{75, 0.75f}, Set{-20, -0.2f}, Set{300, 3.0f}}) {
        ASSERT_TRUE(run(script::kOpSetScriptedZoom, {c.value}));
        EXPECT_FLOAT_EQ(mission::mission()->scripted_zoom, c.zoom) << c.value;
        EXPECT_EQ(stored(script::kOpStoreScriptedZoom), c.value) << c.value;
    }
}

TEST_F(DialogueMissionQueriesTest, TheZoomSettingIsTested)
{
    for (const bool disabled : {true, false}) {
        config::settings::battle.bDisableZoom = disabled;
        EXPECT_EQ(run(script::kOpZoomIsDisabled, {}), disabled);
    }
}

// Between missions the site and zoom are nobody's: nothing is stored or set.
TEST_F(DialogueMissionQueriesTest, WithoutARunningMissionTheSiteAndZoomAreLeftAlone)
{
    mission::mission()->scripted_zoom = 0.5f;
    std::unique_ptr<mission::Mission> running = mission::mission_holder().exchange_mission(nullptr);
    ASSERT_FALSE(mission::mission_holder().has_mission());
    EXPECT_EQ(stored(script::kOpStoreMissionSite), kPartnerUnread);
    EXPECT_EQ(stored(script::kOpStoreScriptedZoom), kPartnerUnread);
    EXPECT_TRUE(run(script::kOpSetScriptedZoom, {200}));
    mission::mission_holder().exchange_mission(std::move(running));
    EXPECT_FLOAT_EQ(mission::mission()->scripted_zoom, 0.5f);
}

}  // namespace
}  // namespace zyn::operations
