#pragma once
// Party: one group on the campaign world map (the player's party, lords,
// bandits, caravans) or a settlement, which is a party that never moves.
// Every party lives in a slot of the Game's PartyTable and is addressed by
// its never-reused id. This file holds the record, its stacks of troops and
// the operations on them; the text record of parties.txt and the savegame
// record are in party_record.cpp, the counts, limits and skills in
// party_counts.cpp.
//
// Records are built once per pool slot and reused: `reset` runs when a
// party is spawned, before its fields are filled. In campaign network mode 5
// every change to the stacks is told to the clients at once through
// party_network_events() (a party with kPartyNetworkLocal never is).

#include <array>
#include <cstdint>
#include <vector>

#include "campaign/parties/party_flags.h"
#include "campaign/parties/party_stack.h"
#include "script/records/string_slots.h"
#include "core/containers/block_pool.h"
#include "core/math/vec2.h"
#include "core/math/vec3.h"
#include "core/tasks/timer.h"
#include "core/text/engine_string.h"

namespace zyn::core {
class FileStreamBase;
}
namespace zyn::resources {
class Mesh;
}
namespace zyn::scene {
class Entity;
}

namespace zyn::campaign {

// The Game's per-stack values of the main party: 32 values for each of its
// first 32 stacks, moved with the stacks when one is removed.
constexpr int32_t kStackValueStacks = 32;
constexpr int32_t kValuesPerStack = 32;
using StackValues = std::array<int32_t, kStackValueStacks * kValuesPerStack>;

// A party's planned path on the world map holds at most this many faces.
constexpr int32_t kMaxPathFaces = 1024;

// Movement modes of a party.
enum class PartyMovement : int32_t { none = 0, to_point = 1, follow = 2, accompany = 3 };

// A slot's live flag in the PartyTable: 1 live, 2 removed (purged before the next save).
constexpr int32_t kPartyLive = 1;
constexpr int32_t kPartyRemoved = 2;

// Filter bits of Party::count_troops: each names stacks that count 0
// (kCountHealthyRegulars: a regular stack counts its unwounded troops).
constexpr uint32_t kCountNoLeaderHero = 0x1;  // stack 0 when it holds a hero
constexpr uint32_t kCountNoHeroes = 0x2;
constexpr uint32_t kCountNoWoundedHeroes = 0x4;
constexpr uint32_t kCountNoRegulars = 0x8;
constexpr uint32_t kCountNoPrisoners = 0x10;
constexpr uint32_t kCountNoPlayer = 0x20;
constexpr uint32_t kCountHealthyRegulars = 0x100;

// The control kind of a party no player drives.
constexpr int32_t kPartyAiControlled = 1;

class Party : public core::PoolElement {
public:
    Party();
    ~Party() override = default;

    // Every field to its spawn value (strings, bandit attraction, base
    // speed, the AI object and the points the table marks kept stay); draws
    // the track threshold and the follow offset from the game's rand().
    void reset();
    // A party read from a savegame keeps nothing of the party its slot held
    // before: reset, and its AI, patrol, behaviour and path timers and its
    // creation stamp as a record built at the campaign clock's moment has them.
    void start_afresh();

    // The record of parties.txt when version <= 0 (text tokens), the
    // savegame record otherwise; `id` names the party in errors. False, with
    // one log line naming the file and the party, for a stack count above
    // kMaxPartyStacks, a savegame list count out of bounds or a short stream.
    [[nodiscard]] bool read(core::FileStreamBase& stream, int32_t version);
    // The savegame record in its newest form.
    void write(core::FileStreamBase& stream) const;

    // The string id when [Campaign] bShowPartyIdsInsteadOfNames is on; else,
    // unless the name was set, the localised text of the string id when the
    // language has one; else the stored name.
    [[nodiscard]] const core::EngineString& get_name() const;
    void set_name(const core::EngineString& text);
    void set_extra_text(const core::EngineString& text);

    // Stacks (indexes are the caller's to keep in range).
    [[nodiscard]] PartyStack& get_stack(int32_t i) { return stacks[static_cast<size_t>(i)]; }
    [[nodiscard]] const PartyStack& get_stack(int32_t i) const { return stacks[static_cast<size_t>(i)]; }
    // The stack troops of that kind join: the first with the same troop and
    // whole flags word, else the append position; -1 when the party is full
    // or, with kPartyLimitMembers and `check_limit`, at its limit.
    [[nodiscard]] int32_t find_stack_for_troop(int32_t troop, uint32_t flags, bool check_limit) const;
    // Adds troops where find_stack_for_troop says; the stack index or -1
    // (nothing changed). Only an add that happened is told to the clients.
    int32_t add_members(int32_t troop, int32_t count, uint32_t flags, int32_t wounded, bool ignore_limit);
    // Appends a stack unless one of that troop and flags exists or count is
    // 0; a hero that finds no room takes the place of the first regular stack
    // of the same flags, whose troops leave the party.
    void add_stack(int32_t troop, int32_t count, uint32_t flags, int32_t wounded);
    // A member stack at index 0, the others moved down (a 512th is dropped).
    void insert_stack_at_front(int32_t troop, int32_t count);
    // Removes stack i into `out`; `values` is the Game's stack_values when
    // this is the main party, else null.
    void remove_stack(PartyStack& out, int32_t i, StackValues* values);
    // Takes n troops from stack i (the wounded first with wounded_first);
    // true when that emptied and removed the stack.
    bool remove_members(int32_t i, int32_t n, StackValues* values, bool wounded_first);
    // A member stack at i moves up above the prisoner stacks before it.
    void sort_member_stack(int32_t i);
    // Lifts the stack at `from` out and puts it back at `to`.
    void move_stack(int32_t to, int32_t from);
    // Hero stacks first within the members and within the prisoners, the
    // order of heroes and of regular troops kept.
    void sort_heroes_first();
    void clamp_upgradable();
    void remove_empty_stacks(StackValues* values);
    void clamp_wounded();
    // Room for max(n, 32) stacks and a stack count of n (the caller fills
    // them); false, and nothing changes, for n outside 0..kMaxPartyStacks.
    [[nodiscard]] bool reserve_stacks(int32_t n);
    // Experience for stack i: a hero's own, or toward a regular's upgrades.
    void add_stack_xp(int32_t i, int32_t xp);
    // One campaign hour of healing (troops/party_healing.cpp): heroes regain
    // hit points, wounded regulars recover by chance, and the main party's
    // lame horses may come sound again. Nothing heals in a battle, unless the
    // main party rests with the rest option, which heals twice as fast.
    void heal_hourly();

    // Counts.
    [[nodiscard]] int32_t count_member_stacks() const;  // index of the first prisoner stack
    [[nodiscard]] int32_t count_prisoner_stacks() const;
    [[nodiscard]] int32_t count_member_troops() const;
    [[nodiscard]] int32_t count_prisoner_troops() const;
    [[nodiscard]] int32_t count_all_troops() const;
    // Troops by the filter bits kCount*; the player character is the
    // Game's player troop.
    [[nodiscard]] int32_t count_troops(uint32_t filter) const;
    // The stack of the n-th fit member (no player, no wounded hero, no
    // wounded regular); -1 when there are fewer.
    [[nodiscard]] int32_t find_stack_by_member_index(int32_t n) const;
    [[nodiscard]] int32_t get_companion_limit() const;
    [[nodiscard]] int32_t get_prisoner_limit() const;
    // The party's level of a skill: its leader's, raised by its fit heroes'.
    [[nodiscard]] int32_t get_skill_level(int32_t skill) const;

    // Flags and fields scripts read.
    [[nodiscard]] bool is_static() const { return (flags & kPartyStatic) != 0; }
    [[nodiscard]] bool is_disabled() const { return (flags & kPartyDisabled) != 0; }
    [[nodiscard]] bool is_on_water() const { return (flags & kPartyOnWater) != 0; }
    [[nodiscard]] bool ignores_marked_parties() const { return (flags & kPartyIgnoresMarked) != 0; }
    [[nodiscard]] bool is_network_local() const { return (flags & kPartyNetworkLocal) != 0; }
    // Busy, or made less than a quarter of a campaign hour ago.
    [[nodiscard]] bool is_busy() const;
    // Not attached, and neither disabled, unlabelled nor busy.
    [[nodiscard]] bool is_free() const;
    [[nodiscard]] bool is_ai_controlled() const { return control_kind == kPartyAiControlled; }
    [[nodiscard]] bool is_in_battle() const { return map_event >= 0; }
    [[nodiscard]] int32_t get_map_event() const { return map_event; }
    [[nodiscard]] const core::Vec3& get_position() const { return position; }
    [[nodiscard]] int32_t get_icon() const { return static_cast<int32_t>(flags & kPartyIconMask); }
    void set_icon(int32_t icon);
    void set_second_icon(int32_t icon) { second_icon = icon; }
    void set_third_icon(int32_t icon, float amplitude, float frequency, float spin, float fade);
    void set_courage(int32_t n);         // clamped to 0..15
    void set_aggressiveness(int32_t n);  // clamped to 0..15
    // The party it heads for: an id of the running Game's live parties, else none (-1).
    void set_target_party(int32_t id);

    // On the world map (party_map_step.cpp, party_speed.cpp, party_path.cpp,
    // party_label.cpp, party_map_entity.cpp). One campaign step of `hours`:
    // AI timers, path, movement by the map speed, arrival, tracks, the map
    // entity, its label and its animated icons.
    void map_step(float hours);
    // Map units per campaign hour before the multiplier, from the troops of
    // the party and of every party attached to it.
    [[nodiscard]] float compute_base_speed() const;
    // The speed hook's percentage of the party's speed.
    void update_speed_multiplier();
    // Map units per campaign hour now: terrain and night slow a land party.
    [[nodiscard]] float get_current_speed() const;
    void update_label();
    void rebuild_map_entity();
    // The three icon meshes' animations of one step.
    void animate_map_icons(float hours, bool moving);
    // On the face under its position; off the map is fatal.
    void place_on_map();
    void update_path();
    // A route from the current face to `face` ending at `point`; false when none.
    bool plan_path(int32_t face, const core::Vec2& point);
    void advance_path();
    void clear_path();
    void move_to_point(const core::Vec2& point);
    void move_to_point_on_face(const core::Vec2& point, int32_t face);
    void follow_party(int32_t id);
    void accompany_party(int32_t id);
    // Exactly at the next waypoint (its squared distance in x, y is 0).
    [[nodiscard]] bool is_at_waypoint() const;

    // The party's own decisions on the world map (party_ai.cpp,
    // party_spotting.cpp, party_behaviour_movement.cpp).
    static constexpr int32_t kMaxSpottedParties = 32;
    // The parties it reacts to, in pool order, at most kMaxSpottedParties.
    void collect_spotted_parties(int32_t* ids, int32_t& count) const;
    // How far off it can be seen, 0..1 of the spotting range.
    [[nodiscard]] float get_strength_visibility() const;
    void decide_ai();
    void start_behaviour_movement();
    void update_behaviour_movement();

    // What network mode 5 tells the clients: true unless the party is network-local.
    [[nodiscard]] bool tells_clients() const;

    // Identity and text.
    int32_t id = -1;  // the PartyTable's id of this slot's party
    core::EngineString name;
    bool custom_name = false;          // name set explicitly: the localised name is no longer used
    core::EngineString string_id;      // module id, key of the localised name
    core::Vec3 position;               // world map x, y and height z
    core::Vec2 direction{1.0f, 0.0f};  // unit vector of the last movement
    float bearing = 0.0f;              // facing, radians
    core::EngineString extra_text;     // set by scripts, kept by the savegame
    float radius = 0.15f;              // map units; two parties meet below the sum of their radii
    float visibility = -1000.0f;       // fade 0..1 of the map entity
    int32_t spotted = 0;               // 1 while the main party has spotted it
    int32_t faction = -1;
    uint32_t personality = 0;        // bits 0-3 courage, 4-7 aggressiveness, 8 banditry
    int32_t player_like_target = 0;  // other AIs treat it like the main party
    float bandit_attraction = 0.0f;  // 0..0.5 from parties.txt
    float morale = 0.7f;
    int32_t map_event = -1;      // the battle it takes part in; -1 none
    int32_t party_template = 0;  // the template it was spawned from
    int32_t menu = 0;            // script word A: scripts set it, the savegame keeps it
    int32_t script_word_b = 0;   // scripts set and read it; not kept by the savegame
    int32_t second_icon = 0;     // map icon id; 0 none
    int32_t third_icon = 0;      // animated map icon id; 0 none
    float third_icon_bob_amplitude = 0.0f;
    float third_icon_bob_frequency = 0.0f;
    float third_icon_spin_frequency = 0.0f;
    float third_icon_fade_frequency = 0.0f;
    uint64_t flags = 0;  // kParty*

    // Troops: stacks[0 .. stack_count) are in use; the storage never
    // shrinks below kMinStackStorage records.
    std::vector<PartyStack> stacks;
    int32_t stack_count = 0;

    // Speed and AI.
    int32_t soft_scaling = 0;
    float base_speed = 0.0f;
    float speed_multiplier = 1.0f;  // 1.0 = 100 of the speed hook
    bool speed_dirty = true;        // base speed and multiplier must be recomputed
    bool label_dirty = true;        // the map label must be rebuilt
    std::vector<int32_t> attached_parties;
    int32_t attached_to = -1;
    bool joined_for_battle = false;     // attached for an encounter
    core::Timer ai_decision_timer;      // campaign clock
    float ai_decision_interval = 0.0f;  // hours
    int32_t ai_behaviour = 0;
    int32_t ai_object = 0;
    core::Vec2 ai_target_point;
    float patrol_divisor = 10.0f;
    bool patrol_leg_active = false;
    core::Timer patrol_timer;      // campaign clock
    core::Timer icon_sound_timer;  // application clock
    int32_t current_behaviour = 0;
    int32_t current_target = -1;
    core::Vec2 current_target_point;
    core::Vec2 follow_offset;         // both in [-1, 1)
    float behaviour_interval = 0.0f;  // hours
    core::Timer behaviour_timer;      // campaign clock
    core::Timer path_timer;           // campaign clock
    float aggression_scale = 1.0f;
    float helping_scale = 1.0f;
    core::Vec2 final_destination;
    core::Vec2 next_waypoint;

    // The planned path over the world map's faces (ids), each face's
    // waypoint (x, y used).
    std::array<int32_t, kMaxPathFaces> path_faces{};
    std::array<std::array<float, 4>, kMaxPathFaces> path_points{};
    int32_t path_index = 0;
    int32_t path_length = 0;
    int32_t current_face = -1;    // world map face under the party; -1 none
    int32_t current_terrain = 0;  // terrain code of that face
    int32_t path_valid = 0;
    int32_t path_destination_face = -1;
    int32_t replan_requested = 0;
    bool path_blocked = false;  // the last path search failed
    core::Vec2 accompany_reference_point;
    PartyMovement movement_mode = PartyMovement::none;
    core::Vec2 destination_point;
    int32_t destination_face = -1;  // world map face id; -1 none
    int32_t followed_party = -1;
    core::Timer creation_stamp;  // campaign clock, one hour before construction

    // On the world map (the map entity and its meshes belong to the map scene).
    scene::Entity* map_entity = nullptr;
    float track_threshold = 0.5f;
    core::Vec3 last_track_point;
    std::vector<int64_t> slots;  // script slots, grown by the slot operations
    resources::Mesh* label_mesh = nullptr;
    std::array<resources::Mesh*, 3> icon_meshes{};
    std::vector<int32_t> particle_systems;  // particle-system kinds on the map entity
    bool particle_systems_dirty = false;
    script::StringSlots string_slots;
    core::Timer avoid_player_timer;  // campaign clock; its start may lie ahead
    int32_t path_search_result = 0;
    int32_t player_slot = -1;  // multiplayer player bound to it; -1 none
    int32_t control_kind = kPartyAiControlled;

private:
    // A stack appended at the end of the stacks in use, storage grown.
    void append_stack(const PartyStack& stack);
    [[nodiscard]] bool read_text_record(core::FileStreamBase& stream);
    [[nodiscard]] bool read_savegame_record(core::FileStreamBase& stream, int32_t version);
    [[nodiscard]] bool read_stacks(core::FileStreamBase& stream);
};

}  // namespace zyn::campaign
