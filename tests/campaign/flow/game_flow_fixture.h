#pragma once
// The game flow over the real pieces it joins: a running Game with real
// parties (the flat site's captain, a hero, and its soldiers), the one
// Mission over the flat site with a two-team battle template, and the
// program's window stack with a recording window in every slot the flow
// opens. Everything goes again afterwards: the Game, the windows, the flow.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "core/files/text_file_reader.h"
#include "mission/flat_site_battle_fixture.h"
#include "scene/sites/site_table.h"
#include "script/records/mission_template.h"
#include "ui/window_stack/game_window.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::campaign {

// A screen that writes down each time it opens, with the mode and the
// next window it found.
class RecordingWindow final : public ui::GameWindow {
public:
    struct Opening {
        int32_t mode;
        int32_t timer;
    };
    void create() override { openings->push_back({mode, next_window}); }
    [[nodiscard]] bool is_top_level() const override { return true; }

    std::vector<Opening>* openings = nullptr;
};

class GameFlowTest : public mission::FlatSiteBattleTest {
protected:
    static constexpr int32_t kPlayerFaction = 0;
    static constexpr int32_t kKingdomFaction = 1;  // likes the player
    static constexpr int32_t kOutlawFaction = 2;   // hates the player
    static constexpr int32_t kFactionCount = 3;
    // The flow's windows, recorded by slot.
    static constexpr std::array<ui::WindowId, 9> kFlowWindows = {
        ui::WindowId::conversation, ui::WindowId::battle,       ui::WindowId::inventory,
        ui::WindowId::party,        ui::WindowId::campaign_map, ui::WindowId::presentation,
        ui::WindowId::notes,        ui::WindowId::game_menu,    ui::WindowId::message,
    };

    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        // Each side's group spawns as many as its party brings (count as given, 20 at most).
        load_flat_site_battle("1\nmt_battle Battle 0 0 Battle\n2\n0 33558530 0 0 20 0\n1 33562625 0 0 20 0\n0\n");
        set_game(std::make_unique<Game>());
        Game& g = *game();
        g.player_troop = kCaptain;
        g.factions.resize(kFactionCount);
        set_relation(kPlayerFaction, kOutlawFaction, -0.5f);
        set_relation(kKingdomFaction, kPlayerFaction, 0.3f);
        g.main_party = make_party(kPlayerFaction, {{1, kCaptain}, {6, kSoldier}});
        game_flow().reset();
        game_flow().mission_counter = 0;
        for (const ui::WindowId id : kFlowWindows) {
            auto window = std::make_unique<RecordingWindow>();
            window->openings = &m_openings[static_cast<size_t>(ui::window_slot(id))];
            ui::window_stack().register_window(id, std::move(window));
        }
    }
    void TearDown() override
    {
        ui::window_stack().delete_game_windows();
        game_flow().reset();
        game_flow().mission_counter = 0;
        dialogue_state().clear_conversation();
        set_game(nullptr);
        FlatSiteBattleTest::TearDown();
    }

    // The flat site again as site 0, and the meeting scene as site 1 with
    // its mission template.
    void load_meeting_scene()
    {
        scene::clear_sites();
        core::TextFileReader sites;
        open_text(sites, "2\nscn_flat Flat 0 none none -40 -30 60 50 -10 0x0\n 0\n 0\n 0\n"
                         "scn_meeting Meeting 0 none none -40 -30 60 50 -10 0x0\n 0\n 0\n 0\n");
        scene::read_sites(sites);
        script::clear_mission_templates();
        core::TextFileReader templates;
        open_text(templates, "2\nmt_battle Battle 0 0 Battle\n2\n0 33558530 0 0 20 0\n1 33562625 0 0 20 0\n0\n"
                             "mt_meeting Meeting 0 0 Meeting\n0\n0\n");
        script::read_mission_templates(templates);
    }
    static Game& campaign_game() { return *game(); }
    static void set_relation(int32_t a, int32_t b, float relation)
    {
        campaign_game().factions[static_cast<size_t>(a)].relations[static_cast<size_t>(b)] = relation;
        campaign_game().factions[static_cast<size_t>(b)].relations[static_cast<size_t>(a)] = relation;
    }
    // A live party of the faction with these (count, troop, wounded) stacks.
    struct Stack {
        int32_t count;
        int32_t troop;
        int32_t wounded = 0;
    };
    static int32_t make_party(int32_t faction, const std::vector<Stack>& stacks)
    {
        Game& g = campaign_game();
        const int32_t id = g.parties.create_party();
        Party& party = *g.get_party(id);
        party.id = id;
        party.faction = faction;
        EXPECT_TRUE(party.reserve_stacks(static_cast<int32_t>(stacks.size())));
        for (size_t i = 0; i < stacks.size(); ++i)
            party.stacks[i] = PartyStack{stacks[i].count, stacks[i].troop, 0, 0, stacks[i].wounded, 0, 0.0f};
        return id;
    }
    // Parties to push the ids past the faction count.
    static void make_filler_parties(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            (void)make_party(kKingdomFaction, {{1, kSoldier}});
    }
    static Party& party(int32_t id) { return *campaign_game().get_party(id); }
    // The window ids on the stack, top last.
    [[nodiscard]] static std::vector<int32_t> open_ids() { return ui::window_stack().ids(); }
    [[nodiscard]] const std::vector<RecordingWindow::Opening>& openings(ui::WindowId id) const
    {
        return m_openings[static_cast<size_t>(ui::window_slot(id))];
    }

    std::array<std::vector<RecordingWindow::Opening>, ui::kWindowIdCount> m_openings{};
};

}  // namespace zyn::campaign
