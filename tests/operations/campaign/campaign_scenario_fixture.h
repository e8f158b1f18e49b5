#pragma once
// A small campaign for the campaign operations' scenario tables, run
// through the real script machine (the base executor of OperationTest):
//   factions: the player's (0), a kingdom that likes the player (1) and
//             outlaws who hate both (2);
//   troops:   the player (0, a hero), a companion (1, a hero), a recruit
//             (2), a soldier (3), a veteran (4) and a bandit (5), each of
//             its faction;
//   parties:  the main party (0: the player, the companion, 10 recruits
//             and 4 soldiers), a town of the kingdom (1: 20 soldiers,
//             static), an outlaw band (2: 8 bandits, 2 of them wounded, a
//             captured soldier) and a caravan of the kingdom (3: 5
//             veterans), each a map unit apart on the x axis.
// A family's test adds what its operations need (items, templates, sites,
// quests) in its own SetUp after this one's.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "core/files/text_file_reader.h"
#include "operations/operation_fixture.h"
#include "script/interpreter/script_host.h"
#include "script/items/item_kind.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"

namespace zyn::operations {

class CampaignScenarioTest : public OperationTest {
protected:
    static constexpr int32_t kPlayerFaction = 0;
    static constexpr int32_t kKingdomFaction = 1;
    static constexpr int32_t kOutlawFaction = 2;
    static constexpr int32_t kFactionCount = 3;

    static constexpr int32_t kPlayer = 0;
    static constexpr int32_t kCompanion = 1;
    static constexpr int32_t kRecruit = 2;
    static constexpr int32_t kSoldier = 3;
    static constexpr int32_t kVeteran = 4;
    static constexpr int32_t kBandit = 5;
    static constexpr int32_t kTroopCount = 6;

    static constexpr int32_t kMainParty = 0;
    static constexpr int32_t kTown = 1;
    static constexpr int32_t kOutlaws = 2;
    static constexpr int32_t kCaravan = 3;
    static constexpr int32_t kPartyCount = 4;

    void SetUp() override
    {
        OperationTest::SetUp();
        load_scenario_troops();
        campaign::Game& g = install_game();
        g.factions.resize(kFactionCount);
        set_relation(kPlayerFaction, kKingdomFaction, 0.3f);
        set_relation(kPlayerFaction, kOutlawFaction, -0.5f);
        set_relation(kKingdomFaction, kOutlawFaction, -0.8f);
        g.player_troop = kPlayer;
        EXPECT_EQ(make_party(kPlayerFaction, {{1, kPlayer}, {1, kCompanion}, {10, kRecruit}, {4, kSoldier}}, 0.0f),
                  kMainParty);
        g.main_party = kMainParty;
        EXPECT_EQ(make_party(kKingdomFaction, {{20, kSoldier}}, 1.0f), kTown);
        game().get_party(kTown)->flags |= campaign::kPartyStatic;
        EXPECT_EQ(make_party(kOutlawFaction, {{8, kBandit, 2}, {1, kSoldier, 0, campaign::kPrisonerStack}}, 2.0f),
                  kOutlaws);
        EXPECT_EQ(make_party(kKingdomFaction, {{5, kVeteran}}, 3.0f), kCaravan);
    }
    void TearDown() override
    {
        campaign::dialogue_state().clear_conversation();
        OperationTest::TearDown();
        script::clear_troops();
        script::script_record_counts().troops = 0;
    }

    static campaign::Game& game() { return *campaign::game(); }
    static campaign::Party& party(int32_t id) { return *game().get_party(id); }

    struct Stack {
        int32_t count;
        int32_t troop;
        int32_t wounded = 0;
        uint32_t flags = 0;
    };
    // A live party of the faction with the stacks, at (x, 0); its id.
    static int32_t make_party(int32_t faction, const std::vector<Stack>& stacks, float x)
    {
        campaign::Game& g = game();
        const int32_t id = g.parties.create_party();
        campaign::Party& made = *g.get_party(id);
        made.reset();
        made.id = id;
        made.faction = faction;
        made.position = core::Vec3(x, 0.0f, 0.0f);
        EXPECT_TRUE(made.reserve_stacks(static_cast<int32_t>(stacks.size())));
        for (size_t i = 0; i < stacks.size(); ++i)
            made.stacks[i] =
                campaign::PartyStack{stacks[i].count, stacks[i].troop, stacks[i].flags, 0, stacks[i].wounded, 0, 0.0f};
        return id;
    }
    // The item kinds, read as the module's loading reads them in place of
    // any before, and counted for the id checks (the test clears them).
    void load_item_kinds(const std::vector<script::ItemText>& items)
    {
        script::clear_item_kinds();
        std::string text = std::to_string(items.size()) + "\n";
        for (const script::ItemText& item : items)
            text += item.text();
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(m_home.write_file("item_kinds.txt", text).c_str()));
        script::read_item_kinds(reader, 3);
        script::script_record_counts().item_kinds = script::item_kind_count();
    }
    // Both ways: relations are kept from each faction toward the other.
    static void set_relation(int32_t a, int32_t b, float relation)
    {
        game().factions[static_cast<size_t>(a)].relations[static_cast<size_t>(b)] = relation;
        game().factions[static_cast<size_t>(b)].relations[static_cast<size_t>(a)] = relation;
    }

private:
    void load_scenario_troops()
    {
        struct Made {
            const char* id;
            uint64_t flags;
            int32_t faction;
            int32_t level;
        };
        const Made troops[kTroopCount] = {
            {"trp_player", script::kTroopFlagHero, kPlayerFaction, 10},
            {"trp_companion", script::kTroopFlagHero, kPlayerFaction, 8},
            {"trp_recruit", 0, kPlayerFaction, 1},
            {"trp_soldier", 0, kKingdomFaction, 8},
            {"trp_veteran", 0, kKingdomFaction, 16},
            {"trp_bandit", 0, kOutlawFaction, 5},
        };
        std::string text = std::to_string(kTroopCount) + "\n";
        for (const Made& made : troops) {
            script::TroopText troop;
            troop.id = made.id;
            troop.name = std::string(made.id + 4);
            troop.plural = troop.name + "s";
            troop.flags = made.flags;
            troop.faction = made.faction;
            troop.level = made.level;
            text += troop.text();
        }
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(m_home.write_file("troops.txt", text).c_str()));
        script::read_troops(reader, 2);
        script::script_record_counts().troops = script::troop_count();
    }
};

}  // namespace zyn::operations
