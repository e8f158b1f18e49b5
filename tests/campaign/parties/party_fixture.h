/*
 * Builds a small world of troop records and listens to what parties report to the network. SetUp
 * writes eight records as text, loads them and then adjusts the loaded troops, while a recorder
 * stands in the event seam for the length of each test. Code that changes a party calls the
 * recorder, which turns the call into a line of text that a test can compare. Stack lists go into
 * a party through one helper and come out as short strings through another, so the order of stacks
 * can be checked at a glance.
 */
#pragma once
// Parties over a small troop table: troops 0 and 1 heroes (0 the player's
// troop of a game without a Game), 2 a regular that upgrades to 3, 3..7
// regulars without an upgrade. Network events of a campaign server are
// recorded one line each; the network mode is the test's to set and is put
// back after it.

#include <algorithm>
#include <string>
#include <vector>

#include "campaign/parties/party.h"
#include "campaign/parties/party_network_events.h"
#include "core/context/game_context.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"
#include "support/seam_guard.h"

namespace zyn::campaign {

constexpr int32_t kPlayerHero = 0;
constexpr int32_t kHero = 1;
// Also the border between heroes and regulars: SetUp gives the hero flag to each id below it, so
// renumbering the troops changes who is a hero.
constexpr int32_t kRecruit = 2;  // upgrades to kVeteran
constexpr int32_t kVeteran = 3;
constexpr int32_t kFirstPlainRegular = 4;
constexpr int32_t kTroopCount = 8;

// Each event becomes its name followed by its arguments in order: five recruits, one of them
// wounded, added to party 3 without flags read "add 3 2 5 0 1". Tests depend on this exact
// spelling.
class RecordedPartyEvents final : public PartyNetworkEvents {
public:
    void player_party_bound(int32_t player, int32_t party) override { add("player", player, party); }
    void members_added(int32_t party, int32_t troop, int32_t count, uint32_t flags, int32_t wounded) override
    {
        // The cast makes flags with the top bit set print as a negative number.
        add("add", party, troop, count, static_cast<int32_t>(flags), wounded);
    }
    void stack_inserted_at_front(int32_t party, int32_t troop, int32_t count) override
    {
        add("front", party, troop, count);
    }
    void stack_wounded_changed(int32_t party, int32_t stack, int32_t wounded) override
    {
        add("wounded", party, stack, wounded);
    }
    void stack_size_changed(int32_t party, int32_t stack, int32_t count) override { add("size", party, stack, count); }
    void heroes_sorted_first(int32_t party) override { add("sort", party); }
    void stack_removed(int32_t party, int32_t stack) override { add("remove", party, stack); }
    void party_created(int32_t party) override { add("created", party); }
    void party_removed(int32_t party) override { add("removed", party); }
    void party_renamed(int32_t party) override { add("renamed", party); }
    void party_faction_changed(int32_t party) override { add("faction", party); }
    void party_attached(int32_t party, int32_t host) override { add("attach", party, host); }
    void party_detached(int32_t party) override { add("detach", party); }
    void stacks_cleared(int32_t party) override { add("cleared", party); }
    void battle_event_created(int32_t event) override { add("battle", event); }
    void party_updated(int32_t party) override { add("updated", party); }
    void map_event_removed(int32_t slot) override { add("event removed", slot); }

    std::vector<std::string> lines;

private:
    template <class... Values>
    void add(const char* what, Values... values)
    {
        // The fold over the comma runs from left to right, so the values keep their order:
        // add("size", 3, 0, 12) gives "size 3 0 12".
        std::string line = what;
        ((line += " " + std::to_string(values)), ...);
        lines.push_back(line);
    }
};

class PartyTest : public script::RecordTest {
protected:
    void SetUp() override
    {
        script::RecordTest::SetUp();
        set_all_skill_max_levels(10);
        std::string records;
        for (int32_t troop = 0; troop < kTroopCount; ++troop) {
            script::TroopText text;
            text.id = "trp_" + std::to_string(troop);
            text.flags = troop < kRecruit ? script::kTroopFlagHero : 0;
            records += text.text();
        }
        load_troops(records, kTroopCount);
        // Written to the loaded record, so it has to follow load_troops.
        script::get_troop(kRecruit).upgrade_troop = kVeteran;
        for (const int32_t hero : {kPlayerHero, kHero})
            script::get_troop(hero).hit_points = 50.0f;
        // A derived fixture should change the network mode only after this SetUp has run, or
        // TearDown would put back the changed value.
        m_saved_mode = core::game_context().network_mode;
    }
    void TearDown() override
    {
        core::game_context().network_mode = m_saved_mode;
        script::RecordTest::TearDown();
    }

    // A party with these stacks (count, troop, flags, wounded) in this order.
    static void fill(Party& party, const std::vector<PartyStack>& stacks)
    {
        party.reset();
        for (const PartyStack& stack : stacks) {
            // The vector only grows here. stack_count, not the vector's size, says how many stacks
            // are in use, so slots beyond it may exist and must not be read as stacks.
            party.stacks.resize(std::max(party.stacks.size(), static_cast<size_t>(party.stack_count) + 1));
            party.stacks[static_cast<size_t>(party.stack_count++)] = stack;
        }
    }
    // The troops of the stacks in use, prisoners marked with a 'p'.
    static std::vector<std::string> troops_of(const Party& party)
    {
        std::vector<std::string> troops;
        for (int32_t i = 0; i < party.stack_count; ++i)
            troops.push_back(std::to_string(party.get_stack(i).troop) + (party.get_stack(i).is_prisoner() ? "p" : ""));
        return troops;
    }

    RecordedPartyEvents m_events;
    // Declared after m_events on purpose of order: members are destroyed in reverse, so the guard
    // goes first and the recorder outlives its place in the seam.
    test_support::SeamGuard<PartyNetworkEvents> m_events_guard{party_network_events_seam(), &m_events};

private:
    core::NetworkMode m_saved_mode = core::NetworkMode::single_player;
};

}  // namespace zyn::campaign
