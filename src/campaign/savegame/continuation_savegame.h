#pragma once
// What a campaign runs on beyond the records of the state block: the
// random sequences, the parties' plans (AI and behaviour timers and
// intervals, the planned path, the follow offset, the cached speed, the
// track spacing), the map events' display values, the order in which the
// two pools hand out their free slots, the removed parties that still hold
// theirs, and the track redraw's cadence.
// Without it a loaded campaign starts every party afresh and draws another
// future than the game that was saved would have; with it a loaded game
// goes on exactly as the saved one.
//
// It follows the twenty items of the state block, so a reader of those
// items alone stops before it. A file that ends after them loads as
// before, with the parties started afresh.
//
//   u32 tag "ZRUN", i32 block version 1
//   u32 C runtime random state, u32 deterministic random state
//   i32 track frames, u8 tracks drawn
//   parties:    the removed parties waiting for the next purge
//               (PartyTable::write_removed),
//               i32 slot capacity, i32 free count F, F x i32 free slot,
//               i32 live count P, P x (i32 party id, the party's run state)
//   map events: i32 slot capacity, i32 free count F, F x i32 free slot,
//               i32 live count E, E x (i32 slot, the event's run state)
// A party's run state lists its fields in transfer_party_run_state's order
// (continuation_savegame.cpp), the planned path as i32 length L, i32 index
// and L x (i32 face, 4 x f32 point).

namespace zyn::core {
class FileStreamBase;
}

namespace zyn::campaign {

class Game;

void write_continuation(core::FileStreamBase& writer, const Game& game);
// Reads the block when the stream holds more after the state block; true
// with nothing read when it ends there. False, with a load error, for a
// block that does not fit the parties and map events just read (another
// tag, count, id or slot, a path longer than a party keeps, a short stream).
[[nodiscard]] bool read_continuation(core::FileStreamBase& reader, Game& game);

}  // namespace zyn::campaign
