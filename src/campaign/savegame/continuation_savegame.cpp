/*
 * Writes and reads back the state a campaign needs to run on, on top of parties and map events
 * that are already loaded. Both directions walk the live entries in the same order, and the reader
 * insists that each stored id or slot equals the one its own walk has reached. The field lists are
 * templates shared by writer and reader, with checks that act only when reading. Values go
 * straight into the live objects, so after a false result the game may be partly overwritten and
 * should not be played on.
 */
#include "campaign/savegame/continuation_savegame.h"

#include <cstdint>
#include <vector>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/savegame/save_game_header.h"
#include "core/containers/block_pool.h"
#include "core/files/file_stream.h"
#include "core/files/savegame_fields.h"
#include "core/log/log.h"
#include "core/random/crt_random.h"
#include "core/random/deterministic_random.h"

namespace zyn::campaign {

namespace {

constexpr uint32_t kContinuationTag = 0x4E55525Au;  // "ZRUN" read as a little-endian u32
// The reader accepts this number alone, so a change to the fields or their order needs a new one.
constexpr int32_t kContinuationVersion = 1;
// Slots a pool of map events may grow to in a file (as the state block's own bound).
constexpr int32_t kMaxMapEventCapacity = 16384;

template <class Io>
void transfer_vec2(Io& io, core::Vec2& value)
{
    io.f32(value.x);
    io.f32(value.y);
}

template <class Io>
void transfer_vec3(Io& io, core::Vec3& value)
{
    io.f32(value.x);
    io.f32(value.y);
    io.f32(value.z);
}

// The planned path: its length and position, then each face and waypoint.
// Reading: false for a length or position a party cannot hold. (A writer's
// stream may be a buffer that was never opened, which is never "ok": the
// checks are the reader's.)
template <class Io>
bool transfer_path(Io& io, Party& party)
{
    io.i32(party.path_length);
    io.i32(party.path_index);
    // The length bounds the indexing in the loop below, so it has to be checked first. An index
    // equal to the length is allowed: with three faces, 0 to 3 pass and 4 is refused.
    if (Io::kReading && (!io.is_ok() || party.path_length < 0 || party.path_length > kMaxPathFaces ||
                         party.path_index < 0 || party.path_index > party.path_length))
        return false;
    // Only the used part of the path is stored; entries past path_length keep what the party held
    // before.
    for (int32_t i = 0; i < party.path_length; ++i) {
        const auto at = static_cast<size_t>(i);
        io.i32(party.path_faces[at]);
        for (float& coordinate : party.path_points[at])
            io.f32(coordinate);
    }
    return !Io::kReading || io.is_ok();
}

// Every field a party's plans and movement run on that its record leaves
// out, in one order for the writer and the reader; reading, false for a
// value the party cannot hold or a short stream.
template <class Io>
bool transfer_party_run_state(Io& io, Party& party)
{
    transfer_vec2(io, party.direction);
    io.f32(party.radius);
    io.f32(party.visibility);
    io.f32(party.base_speed);
    io.f32(party.speed_multiplier);
    io.boolean(party.speed_dirty);
    // Of a timer only the start is stored. Its other settings are those the party already has, so
    // they must be set up before this runs.
    io.u64(party.ai_decision_timer.start);
    io.f32(party.ai_decision_interval);
    io.boolean(party.patrol_leg_active);
    io.u64(party.patrol_timer.start);
    transfer_vec2(io, party.follow_offset);
    io.f32(party.behaviour_interval);
    io.u64(party.behaviour_timer.start);
    io.u64(party.path_timer.start);
    transfer_vec2(io, party.final_destination);
    transfer_vec2(io, party.next_waypoint);
    // The path has a variable length in the middle of the record. Once it is refused, the position
    // of the fields after it is unknown, so reading cannot go on.
    if (!transfer_path(io, party))
        return false;
    io.i32(party.current_face);
    io.i32(party.current_terrain);
    io.i32(party.path_valid);
    io.i32(party.path_destination_face);
    io.i32(party.replan_requested);
    io.boolean(party.path_blocked);
    transfer_vec2(io, party.accompany_reference_point);
    // The mode travels as an i32 to fix its width in the file. The range is checked before the
    // cast, so the party does not receive a mode outside none to accompany.
    auto movement = static_cast<int32_t>(party.movement_mode);
    io.i32(movement);
    if (Io::kReading) {
        if (movement < static_cast<int32_t>(PartyMovement::none) ||
            movement > static_cast<int32_t>(PartyMovement::accompany))
            return false;
        party.movement_mode = static_cast<PartyMovement>(movement);
    }
    transfer_vec2(io, party.destination_point);
    io.i32(party.destination_face);
    io.i32(party.followed_party);
    io.u64(party.creation_stamp.start);
    io.f32(party.track_threshold);
    transfer_vec3(io, party.last_track_point);
    io.i32(party.path_search_result);
    return !Io::kReading || io.is_ok();
}

// Reports no failure itself; a short stream shows at the caller's next is_ok check.
template <class Io>
void transfer_map_event_run_state(Io& io, MapEvent& event)
{
    io.f32(event.height);
    io.f32(event.scale);
    io.f32(event.visibility);
    io.i32(event.face);
    io.i32(event.land_face);
    io.i32(event.track_size);
}

// Keeps the ids in the order given, because that order decides which slot the pool hands out next.
void write_free_ids(core::SaveFieldWriter& io, int32_t capacity, const std::vector<int32_t>& free_ids)
{
    io.i32(capacity);
    auto count = static_cast<int32_t>(free_ids.size());
    io.i32(count);
    for (int32_t id : free_ids)
        io.i32(id);
}

// The capacity and free stack of a pool as the file holds them; false for
// a count the capacity cannot hold.
bool read_free_ids(core::SaveFieldReader& io, int32_t max_capacity, int32_t& capacity, std::vector<int32_t>& free_ids)
{
    int32_t count = 0;
    io.i32(capacity);
    io.i32(count);
    // Both numbers are checked before the vector is sized, so a damaged count cannot ask for more
    // than max_capacity entries. A count equal to the capacity passes: it means a pool with no
    // slot in use.
    if (!io.is_ok() || capacity < 0 || capacity > max_capacity || count < 0 || count > capacity)
        return false;
    free_ids.assign(static_cast<size_t>(count), 0);
    // The ids themselves are not checked here; the callers hand them to the pool's restore
    // function and treat its refusal as a load error.
    for (int32_t& id : free_ids)
        io.i32(id);
    return io.is_ok();
}

// Needs the party records to be loaded already. The removed parties, the free slots and the run
// states must be read in the order write_continuation wrote them.
bool read_parties(core::SaveFieldReader& io, Game& game)
{
    PartyTable& table = game.parties;
    if (!table.read_removed(io.stream(), kSaveGameVersion)) {
        core::log_warning("Load error: the removed parties do not fit the parties");
        return false;
    }
    int32_t capacity = 0;
    std::vector<int32_t> free_slots;
    if (!read_free_ids(io, PartyTable::kMaxSlots, capacity, free_slots) ||
        !table.restore_free_slots(free_slots, capacity)) {
        core::log_warning("Load error: the free party slots do not fit the parties");
        return false;
    }
    int32_t live = 0;
    // The count needs no bound of its own. One that is too large runs into the id check in the
    // loop, and one that is too small or negative leaves a party over for the check after it. With
    // live parties 0, 2 and 5 and a count of 2, the walk stops at 5 and the load fails.
    io.i32(live);
    int32_t id = table.first_id();
    for (int32_t k = 0; k < live; ++k, table.next_id(id)) {
        int32_t stored = -1;
        io.i32(stored);
        // The bound on id comes before find_party's result is dereferenced below, and the stream
        // check before the stored id is trusted to mean anything.
        if (!io.is_ok() || id >= table.ids_issued() || stored != id) {
            core::log_warning("Load error: the run state of party %d does not follow the parties", stored);
            return false;
        }
        if (!transfer_party_run_state(io, *table.find_party(id))) {
            core::log_warning("Load error: the run state of party %d is damaged", id);
            return false;
        }
    }
    // The stream is tested first so that a file cut short is not reported as a party without run
    // state; the return below still gives false for it.
    if (io.is_ok() && id < table.ids_issued()) {
        core::log_warning("Load error: party %d has no run state", id);
        return false;
    }
    return io.is_ok();
}

// Follows the same scheme as read_parties, with pool slots in place of party ids. The slots of the
// live events must match the stored ones exactly.
bool read_map_events(core::SaveFieldReader& io, Game& game)
{
    core::BlockPool<MapEvent>& events = game.map_events;
    int32_t capacity = 0;
    std::vector<int32_t> free_slots;
    if (!read_free_ids(io, kMaxMapEventCapacity, capacity, free_slots) ||
        !events.restore_free_ids(free_slots, capacity)) {
        core::log_warning("Load error: the free map event slots do not fit the map events");
        return false;
    }
    int32_t live = 0;
    io.i32(live);
    int32_t slot = events.first_live_index();
    for (int32_t k = 0; k < live; ++k, events.next_live_index(slot)) {
        int32_t stored = -1;
        io.i32(stored);
        if (!io.is_ok() || slot >= events.count_in_use() || stored != slot) {
            core::log_warning("Load error: the run state of map event %d does not follow the map events", stored);
            return false;
        }
        // A stream that ends inside this record is noticed at the next round's check or, for the
        // last event, at the final return.
        transfer_map_event_run_state(io, events.get(slot));
    }
    if (io.is_ok() && slot < events.count_in_use()) {
        core::log_warning("Load error: map event %d has no run state", slot);
        return false;
    }
    return io.is_ok();
}

}  // namespace

// The order of the writes here is the file layout and has to match read_continuation step by step.
void write_continuation(core::FileStreamBase& writer, const Game& game)
{
    // The transfers take fields by reference for both directions; writing only reads them.
    Game& self = const_cast<Game&>(game);
    core::SaveFieldWriter io(writer);
    // The field calls take variables by reference, so constants and function results go through
    // locals.
    uint32_t tag = kContinuationTag;
    int32_t version = kContinuationVersion;
    io.u32(tag);
    io.i32(version);
    uint32_t crt_state = core::crt_rand_state();
    uint32_t deterministic_state = core::deterministic_random_state();
    io.u32(crt_state);
    io.u32(deterministic_state);
    io.i32(self.map_step_counters.track_frames);
    io.boolean(self.map_step_counters.tracks_drawn);

    PartyTable& table = self.parties;
    table.write_removed(writer);
    write_free_ids(io, table.slot_count(), table.free_slots());
    // The count stands before the records in the file, so the live parties are walked once to
    // count them and again to write them.
    int32_t live = 0;
    for (int32_t id = table.first_id(); id < table.ids_issued(); table.next_id(id))
        ++live;
    io.i32(live);
    for (int32_t id = table.first_id(); id < table.ids_issued(); table.next_id(id)) {
        int32_t stored = id;
        io.i32(stored);
        (void)transfer_party_run_state(io, *table.find_party(id));
    }

    core::BlockPool<MapEvent>& events = self.map_events;
    write_free_ids(io, events.capacity(), events.free_ids());
    // Must equal the number of rounds of the loop below, or the reader refuses the block.
    int32_t live_events = events.live_count();
    io.i32(live_events);
    for (int32_t slot = events.first_live_index(); slot < events.count_in_use(); events.next_live_index(slot)) {
        int32_t stored = slot;
        io.i32(stored);
        transfer_map_event_run_state(io, events.get(slot));
    }
}

bool read_continuation(core::FileStreamBase& reader, Game& game)
{
    if (reader.at_end())
        return true;
    core::SaveFieldReader io(reader);
    uint32_t tag = 0;
    int32_t version = 0;
    io.u32(tag);
    io.i32(version);
    if (!io.is_ok() || tag != kContinuationTag || version != kContinuationVersion) {
        core::log_warning("Load error: the savegame goes on past its state block with something unknown");
        return false;
    }
    // These are held in locals until the rest has been accepted, so a refused block does not put
    // its random states or counters into effect.
    uint32_t crt_state = 0;
    uint32_t deterministic_state = 0;
    MapStepCounters counters;
    io.u32(crt_state);
    io.u32(deterministic_state);
    io.i32(counters.track_frames);
    io.boolean(counters.tracks_drawn);
    // The map events follow the parties in the stream, so they are read only when the parties were
    // consumed completely.
    if (!io.is_ok() || !read_parties(io, game) || !read_map_events(io, game))
        return false;
    // Last: the parties read above drew from the sequence as they started afresh.
    core::crt_set_rand_state(crt_state);
    core::set_deterministic_random_state(deterministic_state);
    game.map_step_counters = counters;
    return true;
}

}  // namespace zyn::campaign
