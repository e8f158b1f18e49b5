#pragma once
// Game: the one campaign object of the running game, behind one global
// pointer. It holds the campaign clock's start stamp and calendar counters,
// the rest state, the values that the map, menus, conversations and missions
// hand each other, a set of campaign settings and the module records that
// change during play (factions, quests). The routines that work on it live
// beside it in this folder and below; this file fixes the record, its
// defaults, its creation and its destruction.
//
// Lifecycle: constructed (strings and containers empty, the fixed blocks
// built), reset (the defaults below), bound to a save slot; module loading
// then fills its records. Destroyed when the campaign ends or at shutdown;
// the records it owns go with it only when `owns_module_records` is set.
//
// The troops and the sites stay in the tables of the script machine and the
// scene that read them; the Game reaches them by id through those tables.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "campaign/clock/map_step_state.h"
#include "campaign/factions/faction.h"
#include "campaign/map/map_track.h"
#include "campaign/map_events/map_event.h"
#include "campaign/parties/party_table.h"
#include "campaign/info_pages/info_page.h"
#include "campaign/quests/quest.h"
#include "core/math/color.h"
#include "core/math/position.h"
#include "core/math/vec4.h"
#include "core/math/vec2.h"
#include "core/tasks/timer.h"
#include "core/text/engine_string.h"

namespace zyn::core {
class FileStreamBase;
struct Light;
}  // namespace zyn::core
namespace zyn::resources {
class Mesh;
}
namespace zyn::scene {
class Entity;
class Site;
}  // namespace zyn::scene
namespace zyn::script {
class Troop;
}
namespace zyn::wire {
struct SessionPeers;
}

namespace zyn::campaign {

// What the world map and the multiplayer campaign will hang on the Game;
// their owners define them.
struct MapWindowObject;
struct CampaignNetworkState;
struct SaveGameHeader;

// The end of the campaign data stage sets the Game's block of 24 map
// weather samples and camera constants to these, in their field order.
constexpr std::array<float, 24> kMapWeatherSamplesAtLoad = {
    23.0f, 0.2f, 3.0f,  3.0f,  15.0f,   0.1f,   5.0f,   1.0f,   11.0f,   0.9f,  1.0f,   -3.0f,
    3.0f,  0.3f, -5.0f, -3.0f, -100.0f, -50.0f, 100.0f, -50.0f, -100.0f, 50.0f, 100.0f, 50.0f,
};

constexpr int32_t kGroupNameCount = 9;        // the player's troop groups
constexpr int32_t kMapStringCount = 100;      // the map context menu's item texts
constexpr int32_t kMiscValueCount = 108;      // the first 100 are the context menu's item values
constexpr int32_t kMiscValueUnitIndex = 103;  // holds the bits of 1.0f from construction on
constexpr int32_t kDialogueTextCount = 5;     // the conversation window's talk-information lines
constexpr int32_t kStackValueCount = 1024;    // 32 values for each of the main party's first 32 stacks
constexpr int32_t kMissionLightCount = 3;     // sun colour, then two scene colours
constexpr int32_t kNoEncounterParty = -100000;
constexpr int32_t kDefaultPrisonerPrice = 20;
constexpr int32_t kMaxPartyTree = 128;  // parties collect_party_tree lists at most

// The start kinds of the loading window; kinds 2 to 6 are not a new or a
// loaded campaign (a "special" start).
constexpr int32_t kFirstSpecialStartKind = 2;
constexpr int32_t kLastSpecialStartKind = 6;
[[nodiscard]] constexpr bool is_special_start_kind(int32_t kind)
{
    return kind >= kFirstSpecialStartKind && kind <= kLastSpecialStartKind;
}

// Map speed modes.
constexpr int32_t kMapSpeedStill = 0;        // campaign time stands still
constexpr int32_t kMapSpeedWhileMoving = 1;  // time runs while the main party moves
constexpr int32_t kMapSpeedAlways = 2;       // time runs always, x10 while Ctrl is held

// One entry of the pending-screen stack: a screen to return to.
struct PendingScreen {
    int32_t kind = 0;  // 1 on top: back to the map after a battle
    int32_t id = 0;
};

// A frame the mission's hit code leaves for the campaign: a scale, a
// second vector and the frame itself.
struct StoredFrame {
    core::Vec4 scale{1.0f, 1.0f, 1.0f, 1.0f};
    core::Vec4 second{0.0f, 0.0f, 0.0f, 0.0f};
    core::Position frame;
};

// The party the map camera follows.
struct MapFollow {
    int32_t party = 0;
    uint8_t follow = 1;
};

// The weather, time of day and fog that scripts force on the next mission's
// scene; every mission start puts them back to "none".
struct MissionWeather {
    std::array<int32_t, 2> values{-1, -1};  // weather and time of day; -1 = none
    float fog_distance = -1.0f;             // metres; overrides when above 0
    uint32_t fog_color = 0;                 // ARGB; overrides when not 0
};

// The menu window's picture.
struct MenuPicture {
    core::EngineString mesh;          // the menu mesh name
    int32_t tableau = -1;             // the picture's tableau id, -1 none
    std::array<int32_t, 5> values{};  // key, position x and y, scale, one more
};

class Game {
public:
    Game();
    ~Game();
    Game(const Game&) = delete;  // one block, never copied
    Game& operator=(const Game&) = delete;

    // The defaults of every field that has one; `save_name`, the
    // pending-screen stack and the parties emptied, `timer` restarted,
    // `reset_seconds` taken.
    void reset();
    // Binds the Game to a save slot and a start kind (special: not a new or
    // loaded campaign) and takes the module's name and folder; the player's
    // troop, the other troop, the main and camp parties, the followed party
    // and the player's kill counters start again.
    void bind_slot(int32_t slot, bool special);
    // Empties the factions, quests and info pages and clears
    // `owns_module_records`.
    void free_module_records();

    // The savegame's state block, after the header: each library below the
    // campaign writes and reads its own part through its own field order,
    // in the block's order (game_savegame.cpp). Lua's save and load events
    // are the caller's on top (the save, the loading window).
    void write_state(core::FileStreamBase& writer) const;
    // `version` is the file's (its header's). False when a part is refused
    // or the stream ran short; the state read so far stays (load_savegame
    // puts the previous state back).
    [[nodiscard]] bool read_state(core::FileStreamBase& reader, int32_t version = 1174);

    // Savegames (savegame/game_save.cpp). The header's names, level and
    // campaign hours of this campaign.
    void fill_save_header(SaveGameHeader& header) const;
    // Saves into the slot (a negative slot: the current `save_slot`), the
    // save name replaced by `name` when given. False when the slot's file
    // was not replaced; the old file is then left whole. The Lua save event
    // and the hook "zyn_game_saved" follow a save that succeeded only.
    bool save(int32_t slot, const core::EngineString* name = nullptr);
    // The map window's quick-save key and the battle window: saves to the
    // current slot.
    void quick_save();
    // After a battle, unless saving at any time is allowed.
    void auto_save();
    // Reads a savegame file into this Game. A file that is not a savegame,
    // is cut short, damaged or names more records than the module has is
    // refused with "cannot load <path>" and the Game keeps the state it had.
    // On success the Lua load event and "zyn_savegame_loaded" follow.
    [[nodiscard]] bool load_savegame(const core::EngineString& path, SaveGameHeader* header = nullptr);

    // Module records by index; null outside the tables.
    [[nodiscard]] Faction* find_faction(int32_t index);
    [[nodiscard]] Quest* find_quest(int32_t index);
    [[nodiscard]] scene::Site* find_site(int32_t index) const;
    [[nodiscard]] script::Troop* find_troop(int32_t index) const;
    [[nodiscard]] int32_t faction_count() const { return static_cast<int32_t>(factions.size()); }
    [[nodiscard]] int32_t quest_count() const { return static_cast<int32_t>(quests.size()); }
    [[nodiscard]] int32_t site_count() const;
    [[nodiscard]] int32_t troop_count() const;

    // The party of a live or removed id; null for an id the table does not hold.
    [[nodiscard]] Party* get_party(int32_t id) { return parties.find_party(id); }
    [[nodiscard]] const Party* get_party(int32_t id) const { return parties.find_party(id); }
    // The party of `main_party`, or null while the table does not hold it.
    [[nodiscard]] Party* get_main_party() { return get_party(main_party); }
    // The id was issued, its slot is found and the party is live (not removed).
    [[nodiscard]] bool party_exists(int32_t id) const;
    // Reads the module's parties file (parties.txt, in `module_path`) into
    // `parties`, which it empties first, and logs how many it read; the count,
    // or -1 when the file's table or one of its records is refused (logged by
    // the reader; the parties read before it stay). A missing or short file
    // ends the program with the text reader's error.
    int32_t load_parties();
    // Turns the freshly loaded module into the first moment of a campaign
    // (new_game.cpp): the script machine's state and the trigger timers
    // start again, the campaign clock stands at 06:00 of day 1, the seed is
    // drawn, the module's parties are read, every troop is prepared from
    // the seed and the player character starts afresh. keep_tutorials
    // leaves the windows' tutorial flags as they are.
    void start_new_game(bool keep_tutorials);

    // Experience (troops/troop_experience.cpp, troops/party_experience.cpp).
    // Gives a troop up to kMaxExperienceGrant experience and raises its level
    // while its experience reaches the next level's boundary, granting the
    // level-up points and telling the player.
    void add_troop_xp(int32_t troop, int32_t xp);
    // Spreads xp over a live party's member stacks by shares, then carries
    // out the upgrades they earned: choice 1 the first upgrade troop, 2 the
    // second where there is one, 0 one of them at random.
    void give_party_xp(int32_t party, int32_t xp, int32_t upgrade_choice);
    // Up to `count` of the upgradable troops of stack i become the troop's
    // upgrade of `path` (0 the first, else the second) one by one, keeping
    // their wounds and, in the main party, their soldier ids; a stack that
    // upgrades whole, with no stack of the upgrade beside it, changes its
    // troop in place (troops/stack_upgrades.cpp).
    void upgrade_stack_troops(int32_t party, int32_t i, int32_t count, int32_t path);
    // Heals up to `count` wounded troops of that kind, stack by stack.
    void heal_party_troops(int32_t party, int32_t troop, int32_t count);
    // Stacks a and b change places, and in the main party their soldier ids too.
    void swap_party_stacks(int32_t party, int32_t a, int32_t b);

    // Casualties of a fight (troops/party_casualties.cpp): `count` rounds,
    // each drawing one healthy member of the party or of a party attached to
    // it, who falls by chance against his troop's resistance: a hero is
    // wounded, a regular dies or is wounded. The casualty party, emptied
    // first, gets one troop for each casualty (-1: none). A hero, the player
    // too, is a candidate only while he is not wounded.
    void inflict_casualties(int32_t party, int32_t count, int32_t casualty_party);
    // Spreads copies of the source's regular members over the target and
    // the parties attached to it (troops/troop_distribution.cpp): each member
    // goes to one of them drawn by its healthy regulars, in a stack with the
    // source stack's flags. The source keeps its members; a target tree
    // without a healthy regular gets none.
    void distribute_troops(int32_t source, int32_t target);

    // Items of a troop's inventory (game_inventory.cpp). The player's troop
    // takes the item into its first empty slot, the modifier applied when it
    // is one of the modifiers (0..42); a full inventory refuses the item with
    // a message and keeps every item. True when the item was taken.
    bool give_item_to_player(int32_t item, int32_t modifier);
    // Plain items into empty inventory slots; the number placed.
    int32_t add_items_to_troop(int32_t troop, int32_t item, int32_t count);
    // Clears slots of the item, the inventory first, then the equipment; the
    // number removed, and in `value` the price of what was removed.
    int32_t remove_items_from_troop(int32_t troop, int32_t item, int32_t count, int32_t& value);
    // Every item kind's abundance multiplier.
    void set_abundance_factors(float factor);
    // Merchandise and loot (game_merchandise.cpp). `count` items of the
    // merchandise kinds of the type (listing the faction, unless it is -1),
    // each drawn by abundance x abundance factor into an empty inventory
    // slot (horses, shields and type 19 with a modifier of
    // `merchandise_quality`, ammunition full); then the inventory is
    // compacted and sorted.
    void add_merchandise(int32_t troop, int32_t item_type, int32_t count, int32_t faction);
    // The items of `source` (flag 0x2000 always, others by chance against
    // their price and `probability` percent) copied into the receiver's
    // empty inventory slots; a full inventory takes no more. The number taken.
    int32_t loot_troop_items(int32_t receiver, int32_t source, int32_t probability);
    // Random inventory items (none that are never traded) thrown out until
    // `wanted` slots are empty or 200 draws are spent; then compacted and sorted.
    void remove_random_inventory_items(int32_t troop, int32_t wanted);

    // A live party of nothing yet at the point (height 0): reset, no
    // template, no troops; its id, or -1 when the table is full.
    int32_t create_blank_party(const core::Vec2& point);
    // Parties spawned from the module's templates (game_spawning.cpp). The
    // new party's id, or -1 when the table is full or the template unknown.
    int32_t spawn_party(const core::Vec2& point, int32_t party_template);
    // A party of the template at a random point within `spawn_radius` of
    // `point`, in the region of the face under it.
    int32_t spawn_party_near(const core::Vec2& point, int32_t party_template);
    // A live party moved to a random point within `radius` of `point` and
    // placed on the map face there.
    void place_party_near(float radius, const core::Vec2& point, int32_t party);
    // A party of template 3 led by the troop, named after it.
    int32_t spawn_hero_party(const core::Vec2& point, int32_t troop);
    // The template's stacks, each between its minimum and maximum as the
    // script range (`script_range_min`..`script_range_max` percent) draws;
    // `invert_prisoners` swaps members and prisoners.
    void add_template_members(int32_t party, int32_t party_template, bool invert_prisoners);

    // Attachments and removal (game_attachments.cpp). Invalid or removed
    // ids change nothing.
    void attach_party(int32_t party, int32_t host);
    void detach_party(int32_t party);
    // Joins the active encounter: side 0 with the main party, 1 with
    // `encounter_party_a`, 2 with `encounter_party_b`. 0 when refused
    // (no encounter, or the party is one of those three), else 1.
    int32_t attach_for_battle(int32_t party, int32_t side);
    // Marks the party removed and clears every reference other parties
    // hold to it (attachments, targets, AI objects); its map entity goes
    // with it. A session's player bound to it leads no party afterwards.
    void remove_party(int32_t party, const wire::SessionPeers* peers = nullptr);
    // The party and, depth first, every party attached to it, appended to
    // `ids` while `count` is below kMaxPartyTree.
    void collect_party_tree(int32_t party, int32_t* ids, int32_t& count) const;
    // The party its attachments lead up to: itself when not attached.
    [[nodiscard]] int32_t get_root_party(int32_t party) const;

    // Moving and counting troops (game_transfers.cpp).
    [[nodiscard]] bool can_transfer_members(int32_t from, int32_t to, bool swap_prisoners) const;
    // Every troop of `from` joins `to` (members and prisoners swapped on
    // request), then `from` is removed.
    void transfer_members(int32_t from, int32_t to, bool swap_prisoners);
    // The soldier id the main party's stack values hold for the base-th new
    // member coming from a stack of a party: base + party x 31671 + 17883,
    // plus the stack's troop x 447 for a live party's stack, minus 447 for
    // a negative party.
    [[nodiscard]] int32_t stack_seed(int32_t party, int32_t stack, int32_t base) const;
    // `out` holds the troops of the party and of every party attached to
    // it, heroes first.
    void gather_party_troops(int32_t party, int32_t out);
    void tidy_party_stacks(int32_t party);
    // Troops of one kind in or out of a party (game_party_troops.cpp).
    // The troops of that kind and prisoner bit the party holds.
    [[nodiscard]] int32_t count_troop_in_party(int32_t party, int32_t troop, bool prisoners) const;
    // Adds `count` troops (members or prisoners) within the party's size
    // limits; the number that joined. New members of one of the main party's
    // first 32 stacks get fresh random soldier ids.
    int32_t add_troops_to_party(int32_t party, int32_t troop, int32_t count, bool prisoners);
    // Takes up to `count` troops of that kind and prisoner bit from the last
    // such stack alone (an earlier stack of the troop keeps its men), the
    // healthy (or the wounded) first; the number taken.
    int32_t remove_troops_from_last_stack(int32_t party, int32_t troop, int32_t count, bool prisoners,
                                          bool wounded_first);

    // Random picks for scripts (campaign_picks.cpp), each from the game's rand().
    // A quest in [low, end) that is repeatable (its flag 2 set) and not
    // running; -1 after 1000 draws found none.
    [[nodiscard]] int32_t pick_random_active_quest(int32_t low, int32_t end) const;
    // A troop up the upgrade chain from `troop` (the first upgrade or one
    // beyond it, reaching further the higher the player's level; at most 32
    // upgrades up, so a chain that comes round again ends); the troop itself
    // when it has no upgrade.
    [[nodiscard]] int32_t pick_random_upgrade(int32_t troop) const;
    // A live party in [low, end) other than the encountered party; -1 after
    // 100000 draws found none.
    [[nodiscard]] int32_t pick_random_party(int32_t low, int32_t end) const;
    // Whether any draw of pick_random_party(low, end) can give a party:
    // a live one other than the encountered party among the ids its draws
    // reach.
    [[nodiscard]] bool random_party_reachable(int32_t low, int32_t end) const;
    // Script services (game_script_services.cpp). The slots of the troop's
    // inventory (and, asked, its ten equipment slots) holding the item kind.
    [[nodiscard]] int32_t count_troop_items(int32_t troop, int32_t item_kind, bool with_equipment) const;
    // A talk-information line of the conversation window (0..4; others change nothing).
    void set_dialogue_text(int32_t index, const core::EngineString& text);
    // A random item kind for a merchant: a merchandise kind of type a, or
    // any kind of type b, c or d, taken by chance against its price and the
    // player's level (weak weapons and thin armour never); -1 when no kind
    // qualifies or 100,000 draws found none.
    [[nodiscard]] int32_t pick_random_merchandise_kind(int32_t a, int32_t b, int32_t c, int32_t d) const;
    // A soldier of one of a party's first 32 stacks leaves its row of `ids`
    // (the main party's are `stack_values`): the ids after it move up and a
    // fresh one ends the row; with `keep` (and at most 32 in the stack) the
    // id goes to the stack's last member instead. Its old place in the row,
    // or -1 when the row lacks it.
    int32_t update_stack_soldier_ids(StackValues& ids, int32_t party, int32_t stack, int32_t soldier, bool keep);
    // The site a multiplayer server names for its map (game_downloaded_scene.cpp):
    // `index` itself when it is the module's site of that name whose text
    // and scene-object files have the hashes given; else the downloads
    // folder's "<name>.txt" (and "<name>.sco", needed when `second` is not
    // 0) read into the site table's extra slot, whose index (site_count())
    // comes back when the hashes match or both are 0. -1 for a name that is
    // not a plain file name (separators, drives, a leading dot), missing
    // files or other hashes; -2 when the text file, or the scene-object file
    // asked for, cannot be read.
    int32_t load_downloaded_scene(int32_t index, const core::EngineString& name, uint64_t hash, uint64_t second);
    // Sets the party window's second party free (game_release_prisoners.cpp):
    // when it has members, its regular member stacks leave together as a
    // new party of template 1 at the main party's place, and each hero as a
    // party of his own named after him (template 2 for a prisoner, else 1);
    // then it keeps no troops.
    void release_second_party();
    void mark_faction_labels_dirty(int32_t faction);
    // Adds the troops of the party and its attachments to the counters.
    void count_party_tree_troops(int32_t party, int32_t& members, int32_t& wounded, int32_t& prisoners,
                                 int32_t& heroes) const;
    // The troops of the party alone, counted from zero.
    void count_party_troops(int32_t party, int32_t& members, int32_t& wounded, int32_t& prisoners) const;
    // A party of the troop alone at the main party's position, named after
    // him and of his faction; its id, or -1 when there is no such troop,
    // no main party or no room in the table.
    int32_t create_party_for_hero(int32_t troop);

    // The world map scene (world_map/map_scene_build.cpp): its colours,
    // sun, track layer, sky, compass, the terrain chunks (built on the first
    // build of the run, re-attached by later ones), an entity for every live
    // party and map event, the tracks' frames; then the troops' ammunition
    // is settled and "game_start" runs unless this campaign ran it already.
    // Nothing without a map scene.
    void build_map_scene();
    // The chunks of the map's terrain layers and trees (world_map/map_terrain_build.h).
    void build_map_terrain();
    // A party's map entity with its body, icons and label; nothing for no live party.
    void create_party_map_entity(int32_t party);
    // A map event's entity; a battle's shows its icon and label.
    void create_map_event_entity(int32_t event);
    // The module's "game_start" hook, once per campaign (show_gold_changes).
    void run_game_start_once();

    // Reads the module's "map.txt" into the world map's mesh unless the map
    // has been built in this run of the module (campaign/world_map/world_map.h).
    void read_map_file();
    // The pending-screen stack: the top entry's argument (0 when empty),
    // dropping the top entry (none when empty) and pushing one.
    [[nodiscard]] int32_t get_pending_screen_argument() const;
    void pop_pending_screen();
    void push_pending_screen(int32_t kind, int32_t argument);
    // A script's screen request for the game-menu window: (kind, -1) pushed.
    void push_menu_request(int32_t kind);
    // Keeps `frame` with a unit scale and a zero second vector.
    void set_last_player_frame(const core::Position& frame);

    // A troop's gold raised or lowered by `amount`, never below 0; the new
    // gold. The player's troop shows the change (while `show_gold_changes`
    // is set) with the money-received or money-paid sound (gold.cpp).
    int32_t add_troop_gold(int32_t amount, int32_t troop);
    int32_t remove_troop_gold(int32_t amount, int32_t troop);

    // Encounters on the world map (game_encounters.cpp). `a` ran into `b`:
    // the main party meeting a battle joins it as the player's encounter,
    // another party joins the side that does not hate it; else a new
    // battle event is made. Ids of no live party change nothing.
    void start_encounter(int32_t a, int32_t b);
    // A battle map event between the two parties at the point; both parties
    // fight in it. Its id, or -1 when either party is not live.
    int32_t create_battle_event(const core::Vec2& point, int32_t first, int32_t second);
    // 1 for a party toward itself, else its faction's relation toward the
    // other's (0 when either faction is unknown).
    [[nodiscard]] float party_relation(int32_t a, int32_t b) const;

    // Whether `a` sees `b`: the module's sight hook, yes unless it answers 0.
    [[nodiscard]] bool party_sees_party(int32_t a, int32_t b) const;
    // The fighting strength of a party and its attachments; 0 for none.
    [[nodiscard]] float get_party_strength(int32_t party) const;
    // Lays a map label's text into `mesh` (centred labels follow the map zoom).
    void layout_map_label(resources::Mesh* mesh, const core::EngineString& text, bool centred, uint32_t colour,
                          float scale) const;

    // How much stronger `own` and its ally stand than the enemy, from -20 to
    // 20: the healthy troops' ratio scaled by the battle's size, then half
    // of each leader's tactics. An invalid party brings no troops; an enemy
    // without healthy troops gives the full advantage, a side without any
    // the full disadvantage.
    [[nodiscard]] int32_t compute_battle_advantage(int32_t own, int32_t enemy, int32_t ally) const;

    // The difficulty of the current settings in percent (game_difficulty.cpp).
    [[nodiscard]] int32_t get_difficulty_rating() const;
    // Folds the rating into `difficulty_average`, weighted by the
    // application-clock seconds since the last fold (`reset_seconds`).
    void update_difficulty_average();

    // The campaign step (clock/): one frame of `dt` seconds on the world
    // map. Turns the frame into campaign hours, advances the campaign clock,
    // runs the module's triggers, the calendar, the tracks, the parties'
    // sight, every party's and map event's step and the map's lighting.
    void advance_campaign(float dt);
    // Once per frame that crosses an hour: healing and the weather's walk.
    void hourly_update();
    // Once per frame that crosses a day: speeds recomputed and the main
    // party's heroes train its troops.
    void daily_update();
    // Ages the tracks by `hours`, lets the main party spot them and drops
    // the expired ones.
    void update_map_tracks(float hours);
    // Rebuilds the track meshes from the tracks the player sees.
    void draw_map_tracks();
    // Fades the parties and map events in and out of the main party's sight
    // over `hours`, running the module's detect and undetect hooks.
    void update_map_visibility(float hours);
    // Blends the map's ambient, light and fog colours toward day or night.
    void update_map_lighting();
    // Moves the water meshes' textures by the application frame's delta.
    void animate_map_water();

    // After a mission and at a new game: every troop's items restocked and
    // its weapons unloaded, then charge_loaded_shots for the player troop
    // (which, after that unloading, finds no rounds loaded) (game_ammunition.cpp).
    void settle_ammunition_after_battle();
    // The player troop's share of the settlement: the rounds its pistols and
    // muskets hold are taken from its bullets (emptied pouches are
    // dropped) and then from the weapons.
    void charge_loaded_shots();

    int32_t save_slot = -1;          // the slot's "sg%d%d.sav"
    int32_t seed = 0;                // the campaign's random seed, drawn at a new game
    core::EngineString save_name;    // empty: the player's name is used
    uint8_t is_special_start = 0;    // begun for one of the loading window's kinds 2 to 6
    core::EngineString module_name;  // taken at bind_slot
    core::EngineString module_path;  // taken at bind_slot
    int32_t module_version = 0;      // module.ini `module_version`, written into savegame headers

    scene::Entity* track_entity = nullptr;         // carries the track meshes
    resources::Mesh* track_meshes = nullptr;       // track_entity's mesh, every drawn track in it
    std::vector<scene::Entity*> map_lit_entities;  // their colour follows the map lighting
    scene::Entity* map_terrain_entity = nullptr;   // the world map's sky mesh copy
    core::Color map_ambient{0.0f, 0.0f, 0.0f, 1.0f};
    core::Color map_light{0.0f, 0.0f, 0.0f, 1.0f};
    core::Color map_fog{0.0f, 0.0f, 0.0f, 1.0f};
    MissionWeather mission_weather;
    // Colour overrides of a mission's scene (sun, then two scene colours);
    // each applies only when its red is 0 or more. They start as "none".
    std::array<core::Color, kMissionLightCount> mission_lights{core::Color{-1.0f, 0.0f, 0.0f, 1.0f},
                                                               core::Color{-1.0f, 0.0f, 0.0f, 1.0f},
                                                               core::Color{-1.0f, 0.0f, 0.0f, 1.0f}};
    // The player's troop groups: "ui_group_1" to "ui_group_9" until a new
    // game localises them or a script renames them; saved.
    std::array<core::EngineString, kGroupNameCount> group_names;

    int32_t main_party = 0;    // the player's party on the map
    int32_t second_party = 1;  // the party window's second mode shows it
    int32_t camp_party = 2;    // the other party when the player camps
    MapFollow map_flags;
    core::Vec3 map_camera_target{0.0f, 0.0f, 0.0f};  // where the map window's camera is to jump
    int32_t player_troop = 0;                        // troop of the player character
    int32_t second_troop = 1;                        // the inventory window's other side
    uint8_t paused = 0;                              // campaign time is frozen
    uint8_t reveal_map = 0;                          // everything on the map is shown and spotted
    // The player's kill counters are kept by the mission that raises them
    // (mission::player_tallies); bind_slot starts them again.
    uint8_t mission_hud_flag = 0;
    int32_t pending_menu_result = 0;  // result bits of the last game menu
    int32_t pending_menu_id = -1;     // presentation the menu window starts, -1 none
    int32_t save_anytime = 1;         // 1: save at any time; 0: realistic saving; saved
    int32_t character_option = 1;     // the character window asks the saving-policy question
    core::EngineString menu_window_text;
    std::vector<PendingScreen> screen_stack;
    StoredFrame last_player_frame;
    core::BlockPool<MapEvent> map_events;       // battles and ships on the world map
    PartyTable parties;                         // every party of the campaign, by never-reused id
    core::Light* map_scene_settings = nullptr;  // the world map's sun light
    int32_t armour_view_flag = 0;               // the player agent's armour meshes are shown
    // The campaign's triggers and simple triggers are the script machine's
    // campaign lists (script::campaign_triggers), which module loading fills.

    int32_t encounter_party_a = kNoEncounterParty;
    int32_t encounter_party_b = kNoEncounterParty;
    int32_t encounter_kind = 0;                              // 0 or 1, read by the script machine
    uint8_t encounter_active = 0;                            // set while the game flow handles an encounter
    int32_t dialogue_value = 0;                              // repeat value of the sentence being tested or said
    int32_t default_prisoner_price = kDefaultPrisonerPrice;  // when the price hook gives no answer; saved
    int32_t mercenary_source_party = 0;
    // The quality merchandise draws its items' modifiers with (0..1000).
    float merchandise_quality = 1.0f;
    // Also the campaign-started flag: cleared by a new game, set again once
    // the world map's first build has run the hook "game_start".
    uint8_t show_gold_changes = 1;
    float script_scale = 1.0f;          // a script's argument / 100, clamped
    uint8_t pending_meeting_map = 0;    // a conversation request for the map window
    uint8_t pending_meeting_other = 0;  // for the window that starts the meeting
    std::array<int32_t, 3> pending_meeting_args{-1, -1, 0};
    int32_t request_troop = 0;      // the troop of the last screen request; the screens it opens show it
    int32_t quick_battle_flag = 0;  // cleared when the quick battle window opens the game menu

    std::vector<Faction> factions;  // the module's factions.txt
    uint8_t sites_loaded = 0;
    std::vector<Quest> quests;         // the module's quests.txt
    std::vector<InfoPage> info_pages;  // the module's info_pages.txt
    // The notes of the module's info pages, one entry a page: all the game
    // keeps of them until their records are read. Saved.
    std::vector<script::StringSlots> info_page_notes;
    std::vector<MapTrack> map_tracks;
    core::Timer timer;  // campaign clock, restarted at reset

    int32_t map_speed_mode = kMapSpeedWhileMoving;
    core::EngineString notice_text;
    core::EngineString notice_title;
    uint8_t notice_pending = 0;
    float map_zoom = 1.0f;         // from the map camera's distance
    core::Timer disembark_timer;   // campaign clock: the last time a ship of the player landed
    float rest_hours = -10.0f;     // hours of rest still to run; rest speed while above 0
    int32_t rest_option_a = 0;     // saved
    int32_t rest_option_b = 0;     // 0 or 1, set by the rest operations; saved
    int32_t rest_speed = 0;        // 0 means 10
    float spawn_radius = 3.0f;     // map units around the point of spawn_party_near; set by scripts
    int32_t script_range_min = 0;  // percent of a template stack's size when parties are built; saved
    int32_t script_range_max = 100;
    int32_t inventory_flags = 0;  // bit 0 set by the inventory window; saved
    int32_t window_state = -1;    // the game menu to open; saved
    int32_t conversation_troop = -1;
    // The conversation's partner is the dialogue engine's (dialogue_state()),
    // which a reset forgets with the rest of the conversation.
    int32_t entry_list_site = 0;   // the site whose entry lists scripts fill
    int32_t request_site = -1;     // the next mission request's site; saved
    int32_t request_value = 0;     // a third mission argument, 0 again on every campaign step; saved
    int32_t request_template = 0;  // mission template; saved
    int32_t request_extra = 0;     // the party the party window shows from the menu window
    int32_t note_kind = -1;        // the notes window's page
    int32_t note_entry = -1;       // and entry
    std::array<uint8_t, 2> battle_flags{};
    // Elapsed campaign hours = (campaign clock - campaign_timer.start) / 100,000; saved.
    core::Timer campaign_timer;
    int32_t hour_count = 0;           // the last whole hour counted since the start
    int32_t day_count = 0;            // 24 h
    int32_t week_count = 0;           // 168 h
    int32_t month_count = 0;          // 720 h
    int32_t year_count = 0;           // 8,640 h
    float cloudiness = 0.5f;          // 0..1
    float haze = 0.5f;                // 0..1
    float difficulty_hours = 100.0f;  // application-clock seconds that weigh difficulty_average
    float difficulty_average = 0.0f;
    float reset_seconds = 0.0f;  // the application clock at reset, then at each fold of difficulty_average
    // Texts separated by '|' that scripts append to; saved with blanks as
    // underscores, "-1" when empty.
    core::EngineString log_text;
    // Four weather samples of (0, 0.5, 0, 0) from construction on, then the
    // module loader's constants (kMapWeatherSamplesAtLoad) over the whole block.
    std::array<float, 24> map_weather_samples{};
    std::array<int32_t, 2> free_camera_values{};  // context menu: item count, hovered item
    std::array<core::EngineString, kMapStringCount> map_strings;
    std::array<uint32_t, kMiscValueCount> misc_values{};
    uint8_t option_disabled = 0;                           // the menu option-disabled byte
    float step_hours = 0.0f;                               // campaign hours passing in this frame
    MapStepCounters map_step_counters;                     // the track redraw's cadence
    MapWaterMeshes map_water_meshes;                       // built with the map's terrain; empty until then
    std::array<int32_t, kStackValueCount> stack_values{};  // saved with the parties
    uint8_t owns_module_records = 0;                       // the destructor frees the module records
    struct MapWindowValues {
        int32_t mode = 0;  // the map window's command-line mode
        int16_t edit = 0;  // and its edit-mode toggle
    } map_window_values;
    int32_t trigger_context = -1;  // handed to the simple triggers of code -8 when not negative
    std::array<int32_t, 4> trigger_objects{};
    int32_t overlay_value = -1;
    MenuPicture menu_window_values;
    struct DialogueValues {
        int32_t relation = 0;  // the conversation's relation value, -100..100
        uint8_t show_relation = 0;
    } dialogue_values;
    std::array<core::EngineString, kDialogueTextCount> dialogue_texts;
    uint8_t dialogue_flag = 0;          // the talk-information lines changed
    int32_t note_stamp = 0;             // notes stamped with it are current
    int32_t question_answer = -1;       // a script's question box: 0 the first button, 1 the second or Escape
    core::EngineString option_tooltip;  // the game-menu option's tooltip its condition block set
    MapWindowObject* map_window_object = nullptr;
    CampaignNetworkState* network_state = nullptr;
    int32_t network_player_index = 0;  // the game index scripts read; -1 once module loading made the Game

    // Kept for the windows and scripts that read them.
    bool scene_editing = false;  // the battle window edits the scene
    bool scene_changed = false;  // the edited scene has unsaved changes
    bool cheat_switch = false;   // set by scripts in cheat mode only
};

// Where a downloaded scene of that name is kept: the module's "Downloads"
// folder of the player's documents; empty for a name that is not a plain
// file name.
[[nodiscard]] core::EngineString downloaded_scene_path(const core::EngineString& name);
// Game::load_downloaded_scene without a Game: a client of a battle server
// has none, and the loading uses the site table alone.
int32_t load_downloaded_scene(int32_t index, const core::EngineString& name, uint64_t hash, uint64_t second);

// The global game pointer; null until module loading or a game load
// creates the campaign.
Game* game();
void set_game(std::unique_ptr<Game> game);

// Ends the global game at shutdown.
class GameHolder {
public:
    [[nodiscard]] bool has_game() const;
    void destroy_game();
};

GameHolder& game_holder();

}  // namespace zyn::campaign
