#pragma once
// GameFlow: the one controller that carries the campaign from the map into
// menus, conversations, the party, inventory and notes windows,
// presentations and missions, and back. Map code, script operations and
// windows post requests as bits of `requests`; whenever the screen on top
// hands control back, process_next_request serves exactly one of them, the
// lowest set bit, and opens the window that belongs to it through the
// window stack. It also holds the encounter being handled: the two parties,
// the map event, the player's side, the battle advantage and the arguments
// of the mission being started.
//
// Files: game_flow.cpp (requests, encounters, sides), game_flow_mission.cpp
// (the mission's start and end, meetings, after the battle),
// mission_parties.cpp (the real parties into the mission and its results
// back), game_flow_windows.cpp (what the flow asks of screens that are not
// built yet). Main thread only.

#include <array>
#include <cstdint>

namespace zyn::mission {
struct MissionCampaign;
}

namespace zyn::campaign {

class Game;

// Request bits, served lowest first.
constexpr uint32_t kRequestConversation = 0x1;
constexpr uint32_t kRequestBattle = 0x8;
constexpr uint32_t kRequestInventory = 0x80;
constexpr uint32_t kRequestPartyWindow = 0x100;
constexpr uint32_t kRequestAfterBattle = 0x200;
constexpr uint32_t kRequestConversationMission = 0x800;
constexpr uint32_t kRequestPresentation = 0x1000;
constexpr uint32_t kRequestNotes = 0x2000;
constexpr uint32_t kRequestMap = 0x4000;

// Encounter kinds.
constexpr int32_t kEncounterMeetsParty = 0;  // the main party meets a party
constexpr int32_t kEncounterComesUpon = 1;   // the player comes upon a battle between two others

// The player's side of the encounter's map event.
constexpr int32_t kPlayerIsFirstParty = 0;
constexpr int32_t kPlayerOpposesFirstParty = 1;
constexpr int32_t kPlayerOnlyCameUpon = 2;

// The value every window the flow opens (the map after a battle excepted)
// finds in its next window: game flow decides what follows it.
constexpr int32_t kOpenedWindowTimer = 100;

// The meeting scene: site 1 played with mission template 1.
constexpr int32_t kMeetingSite = 1;
constexpr int32_t kMeetingTemplate = 1;

class GameFlow {
public:
    // Every field to its reset value; `mission_counter` is kept.
    void reset();
    // Serves the Game's pending menu result, then the lowest pending request.
    void process_next_request();

    // The encounter of a map event the main party met or came upon.
    void begin_encounter(int32_t map_event_index);
    void on_menu_result(int32_t bits);
    void set_enemy_side(int32_t index);
    void set_mission(int32_t template_no, int32_t site, int32_t value);
    void start_mission();
    // The mission's results back into the campaign; `clear` also clears the mission.
    void end_mission(bool clear);
    void start_conversation_mission(int32_t troop, int32_t template_no, int32_t site, int32_t value);
    void start_meeting(int32_t troop, int32_t value, int32_t party, int32_t token);
    // The meeting a script asked for: the Game's pending_meeting_args hold
    // the troop, its party and the state the conversation begins in.
    void start_requested_meeting();
    void prepare_battle_sides(int32_t attacker_strength_value);
    void reset_battle_counters();
    void open_conversation();
    void after_battle();

    // Whether a party of the encounter is hostile to the player: its
    // faction's relation toward the main party's faction is below 0.
    [[nodiscard]] bool is_hostile_to_player(int32_t party) const;

    std::array<int32_t, 2> encounter_parties{-1, -1};  // party 1 may be -1
    int32_t map_event = -1;
    int32_t encounter_kind = kEncounterMeetsParty;
    int32_t battle_advantage = 0;  // clamped to [iMinBattleAdvantage, iMaxBattleAdvantage]
    uint8_t battle_over = 0;       // a joined battle's attackers are spent: the map event ends
    uint8_t menu_finished = 0;
    uint8_t after_battle_posted = 0;
    int32_t player_side = kPlayerIsFirstParty;
    uint32_t requests = 0;
    uint8_t after_battle_pending = 0;
    int32_t enemy_index = 0;  // which encounter party is the enemy
    // The encounter's map event and the menu its hook chose (-1: none); the
    // tutorial's start sets them too.
    std::array<int32_t, 2> spare_values{-1, -1};
    uint8_t fighting = 0;  // the encounter is a fight: the battle advantage is computed
    int32_t mission_template = -1;
    int32_t mission_site = -1;
    int32_t mission_value = -1;
    int32_t upgradable_before = 0;  // the main party's upgradable troops when the counters were reset
    int32_t mission_counter = 0;    // missions started; kept by reset
    int32_t attacker_strength = 0;
    uint8_t joined_battle = 0;  // the encounter is a battle the flow applies results of
    // Leaving the encounter ends its map event whatever the encounter was
    // (else only a meeting's, or a battle that is over).
    uint8_t dissolve_event_on_leave = 0;
    int32_t current_menu = -1;           // the game menu scripts chose for the flow to show; -1 none
    uint8_t encounter_without_menu = 0;  // the map's encounter hook chose no menu

private:
    // False, with a message and the menu again, when the mission request
    // names no scene of the module.
    bool has_mission_scene();
    void serve(uint32_t request);
    // The mission's arguments kept, the real parties handed over, the mission prepared.
    void prepare_mission(int32_t template_no, int32_t site, int32_t value);
    [[nodiscard]] int32_t clamped_advantage(int32_t enemy, int32_t ally) const;
};

GameFlow& game_flow();

// The troops of a party's stacks up to its first prisoner stack.
void clamp_hero_hit_points(Game& campaign, int32_t party);
void reset_party_hero_stacks(Game& campaign, int32_t party);
// The upgradable troops of the main party's regular member stacks.
[[nodiscard]] int32_t count_upgradable_troops(const Game& campaign);
// Every hero stack of a live party carries no wounded count after a
// battle; a server tells its clients.
void clear_hero_wounds(Game& campaign, int32_t party);

// The mission's view of the campaign (mission_parties.cpp): the main party,
// the player troop, the seed and every party of the two sides with the
// parties attached to them, their stacks in the campaign's order.
void fill_mission_campaign(const Game& campaign, const std::array<int32_t, 2>& sides, mission::MissionCampaign& into);
// What the battle left in the mission's copy back into the parties: the
// killed leave their stacks, the wounded stay wounded, the stacks and heroes
// earn their experience; the main party's soldier seeds follow.
void apply_mission_results(Game& campaign, mission::MissionCampaign& from);

}  // namespace zyn::campaign
