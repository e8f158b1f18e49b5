#pragma once
// The kinds of the campaign's pending-screen requests that the presentation,
// menu and conversation windows act on (scripts push them; campaign/game.h
// keeps the stack), and
// the top request's kind as these windows read it.

#include <cstdint>

namespace zyn::windows {

enum PendingScreenKind : int32_t {
    kPendingNone = 0,             // nothing pending
    kPendingReturnFromMenus = 1,  // back from the menus: the encounter's menu result
    kPendingInventoryFlow = 2,    // the game flow's inventory request; a conversation's trade
    kPendingInventoryTrade = 3,   // the request troop's inventory, trading
    kPendingInventoryView = 4,    // the request troop's inventory, looking
    kPendingPartyExchange = 5,    // the party window with another party; 6 and 7 its other modes
    kPendingPartyView = 7,
    kPendingPartyScreen = 8,      // the game flow's party window request
    kPendingTroopParty = 9,       // a conversation's party window of the partner troop; 10 its second mode
    kPendingCharacter = 11,       // the request troop's character sheet
    kPendingCharacterLevel = 12,  // the same, levelling up
    kPendingBattle = 13,          // a battle mission
    kPendingMission = 14,         // a conversation mission
    kPendingPresentation = 15,    // a presentation; the argument is its id
    kPendingNotes = 16,
    kPendingMapAfterBattle = 17,  // straight to the map after the battle
    kPendingGameMenu = 18,
    kPendingControlsOptions = 19,  // from here on the quick battle window does nothing
    kPendingBattleOptions = 20,
};

// The kind of the top request of the running game's stack; 0 when the stack
// is empty or no game runs.
[[nodiscard]] int32_t top_pending_screen_kind();
// Drops every pending request of the running game.
void clear_pending_screens();

}  // namespace zyn::windows
