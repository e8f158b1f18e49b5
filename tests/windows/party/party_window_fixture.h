#pragma once
// The party window's tests: a small troop table (the player and a
// companion, heroes; a recruit that upgrades to a veteran or an archer;
// a bandit; a merchant), a fresh Game whose main party and second party
// the test fills, the Sample module's layout variables, the real party,
// group and message windows in their slots and a stand-in that notes its
// opening in every other slot; the windows driven through the real window
// stack and UI manager by the window harness, with clicks at the widgets'
// middles and keys held by the main window's input queue.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "config/game_variables.h"
#include "core/files/key_value_text.h"
#include "core/files/text_file_reader.h"
#include "platform/input/input_queue.h"
#include "script/record_fixture.h"
#include "script/interpreter/script.h"
#include "script/records/skill.h"
#include "script/records/troop.h"
#include "support/source_dir.h"
#include "support/window_harness.h"
#include "ui/widget.h"
#include "ui/widgets/image_button.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/party/group_window.h"
#include "windows/party/party_window.h"

namespace zyn::windows {

constexpr int32_t kPartyTestPlayer = 0;
constexpr int32_t kPartyTestCompanion = 1;
constexpr int32_t kPartyTestRecruit = 2;  // upgrades to the veteran or the archer
constexpr int32_t kPartyTestVeteran = 3;
constexpr int32_t kPartyTestArcher = 4;
constexpr int32_t kPartyTestBandit = 5;
constexpr int32_t kPartyTestMerchant = 6;
constexpr int32_t kPartyTestTroops = 7;
constexpr int32_t kPartyTestMenu = 18;
constexpr int32_t kPartyTestLeadership = 1;
constexpr int32_t kPartyTestPrisonerManagement = 2;
constexpr int32_t kPartyTestKeyLeftCtrl = 0x1D;
constexpr int32_t kPartyTestKeyLeftShift = 0x2A;

// Notes that a window was opened in its slot.
class PartyTestStandIn final : public ui::GameWindow {
public:
    PartyTestStandIn(int32_t id, std::vector<int32_t>& opened) : m_id(id), m_opened(opened) {}
    void create() override { m_opened.push_back(m_id); }
    [[nodiscard]] bool is_top_level() const override { return true; }

private:
    int32_t m_id;
    std::vector<int32_t>& m_opened;
};

class PartyWindowTest : public script::RecordTest {
protected:
    void SetUp() override
    {
        RecordTest::SetUp();
        // No module scripts: every engine hook the window asks gives no answer.
        core::TextFileReader no_scripts;
        open_text(no_scripts, "scriptsfile version 1\n0\n");
        script::read_scripts(no_scripts);
        set_all_skill_max_levels(10);
        const char* names[kPartyTestTroops] = {"Player", "Companion", "Recruit", "Veteran",
                                               "Archer", "Bandit",    "Merchant"};
        std::string records;
        for (int32_t i = 0; i < kPartyTestTroops; ++i) {
            script::TroopText text;
            text.id = "trp_" + std::string(names[i]);
            text.name = names[i];
            text.plural = std::string(names[i]) + "s";
            text.flags = i <= kPartyTestCompanion || i == kPartyTestMerchant ? script::kTroopFlagHero : 0;
            records += text.text();
        }
        load_troops(records, kPartyTestTroops);
        script::get_troop(kPartyTestRecruit).upgrade_troop = kPartyTestVeteran;
        script::get_troop(kPartyTestRecruit).upgrade_troop_2 = kPartyTestArcher;
        for (const int32_t hero : {kPartyTestPlayer, kPartyTestCompanion, kPartyTestMerchant})
            script::get_troop(hero).hit_points = 50.0f;

        m_saved_variables = config::game_variables();
        config::game_variables().clear();
        ASSERT_TRUE(core::load_key_value_text(
            core::EngineString((test_support::source_dir() + "/game/Modules/Sample/game_variables.txt").c_str()),
            config::game_variables()));
        ui::WindowStack& stack = ui::window_stack();
        for (int32_t id = 0; id < ui::kWindowIdCount; ++id)
            stack.register_window(id, std::make_unique<PartyTestStandIn>(id, opened));
        stack.register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
        stack.register_window(ui::WindowId::party, std::make_unique<PartyWindow>());
        stack.register_window(ui::WindowId::group, std::make_unique<GroupWindow>());

        campaign::set_game(std::make_unique<campaign::Game>());
        campaign::Game& game = *campaign::game();
        game.main_party = game.parties.create_party();
        game.second_party = game.parties.create_party();
        game.player_troop = kPartyTestPlayer;
        for (int32_t i = 0; i < campaign::kGroupNameCount; ++i)
            game.group_names[static_cast<size_t>(i)] = core::EngineString::format("Group %d", i + 1);
        campaign::game_flow().reset();
    }
    void TearDown() override
    {
        ui::WindowStack& stack = ui::window_stack();
        while (!stack.ids().empty())
            stack.pop();
        stack.delete_game_windows();
        campaign::set_game(nullptr);
        campaign::game_flow().reset();
        config::game_variables() = m_saved_variables;
        RecordTest::TearDown();
    }

    [[nodiscard]] static campaign::Game& game() { return *campaign::game(); }
    [[nodiscard]] static campaign::Party& main_party() { return *game().get_party(game().main_party); }
    [[nodiscard]] static campaign::Party& second_party() { return *game().get_party(game().second_party); }
    // The party's stacks: (count, troop, flags, wounded) each.
    static void fill(campaign::Party& party, const std::vector<campaign::PartyStack>& stacks)
    {
        ASSERT_TRUE(party.reserve_stacks(static_cast<int32_t>(stacks.size())));
        for (size_t i = 0; i < stacks.size(); ++i)
            party.stacks[i] = stacks[i];
    }
    static campaign::PartyStack members(int32_t troop, int32_t count, int32_t wounded = 0, int32_t ready = 0)
    {
        return campaign::PartyStack{count, troop, 0, 0, wounded, ready, 0.0f};
    }
    static campaign::PartyStack prisoners(int32_t troop, int32_t count, int32_t wounded = 0)
    {
        return campaign::PartyStack{count, troop, campaign::kPrisonerStack, 0, wounded, 0, 0.0f};
    }
    // (troop, count) of every stack, prisoners negative counts.
    static std::vector<std::pair<int32_t, int32_t>> stacks_of(const campaign::Party& party)
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t i = 0; i < party.stack_count; ++i) {
            const campaign::PartyStack& stack = party.get_stack(i);
            out.emplace_back(stack.troop, stack.is_prisoner() ? -stack.count : stack.count);
        }
        return out;
    }

    // Opens the party window in the mode, from the game menu.
    PartyWindow& open(int32_t mode, int32_t subject = 0)
    {
        PartyWindow& window = party_window();
        window.mode = mode;
        window.subject = subject;
        window.next_window = kPartyTestMenu;
        harness.switch_to(ui::WindowId::party);
        harness.frame();
        return window;
    }
    [[nodiscard]] static PartyWindow& party_window()
    {
        return *dynamic_cast<PartyWindow*>(ui::window_stack().window(ui::WindowId::party));
    }
    void click(const ui::Widget* widget)
    {
        ASSERT_NE(widget, nullptr);
        harness.click(widget->position + (widget->extent_min + widget->extent_max) * 0.5f);
    }
    void click_row(int32_t pane, int32_t list, int32_t row) { click(party_window().row_button(pane, list, row)); }
    // A click with the key held down.
    void click_holding(int32_t key, const ui::Widget* widget)
    {
        platform::main_window_input().push_key(key, true);
        harness.frame();
        click(widget);
        platform::main_window_input().push_key(key, false);
        harness.frame();
    }
    static bool usable(const ui::Widget* widget)
    {
        return widget && (widget->state & (ui::Widget::kHiddenState | ui::Widget::kDisabledState)) == 0;
    }
    static std::string text_of(const ui::Widget* widget) { return widget ? widget->text.c_str() : "<none>"; }
    static int32_t seed(int32_t stack, int32_t member)
    {
        return game().stack_values[static_cast<size_t>(stack * campaign::kValuesPerStack + member)];
    }
    static void set_seed(int32_t stack, int32_t member, int32_t value)
    {
        game().stack_values[static_cast<size_t>(stack * campaign::kValuesPerStack + member)] = value;
    }

    std::vector<int32_t> opened;
    test_support::WindowHarness harness;

private:
    core::KeyValueMap m_saved_variables;
};

}  // namespace zyn::windows
