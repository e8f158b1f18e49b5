#pragma once
// The party fixture's troops with a running Game behind the global pointer
// (its player troop the fixture's player hero), and parties made in its
// table from a list of stacks.

#include <cstdint>
#include <memory>
#include <vector>

#include "campaign/game.h"
#include "campaign/parties/party_fixture.h"

namespace zyn::campaign {

class GamePartyTest : public PartyTest {
protected:
    void SetUp() override
    {
        PartyTest::SetUp();
        set_game(std::make_unique<Game>());
        game()->player_troop = kPlayerHero;
    }
    void TearDown() override
    {
        set_game(nullptr);
        PartyTest::TearDown();
    }

    [[nodiscard]] static Game& campaign() { return *game(); }
    // A live party with these stacks (count, troop, flags, wounded) at (x, y).
    static int32_t make_party(const std::vector<PartyStack>& stacks, float x = 0.0f, float y = 0.0f)
    {
        const int32_t id = campaign().parties.create_party();
        Party& party = *campaign().get_party(id);
        fill(party, stacks);
        party.id = id;
        party.position = core::Vec3(x, y, 0.0f);
        return id;
    }
    // `count` healthy regulars of a plain troop, with `wounded` of them wounded.
    static PartyStack regulars(int32_t count, int32_t wounded = 0)
    {
        return PartyStack{count, kFirstPlainRegular, 0, 0, wounded, 0, 0.0f};
    }
    static PartyStack prisoners(int32_t count) { return PartyStack{count, kFirstPlainRegular + 1, kPrisonerStack}; }
    static PartyStack hero(int32_t troop) { return PartyStack{1, troop}; }
};

}  // namespace zyn::campaign
