#pragma once
// The state block's lists of module records that keep only script values
// here, and the map tracks:
//   info pages   i32 count, per page its string slots
//   sites        i32 count, per site i32 K and K x u64 slot values
//   map tracks   i32 count, per track f32 x, y, z, direction, age, i32 packed word
//   item kinds   i32 count, per item kind i32 K and K x u64 slot values
// A list longer than the module's is refused, as is a track count the rest
// of the file cannot hold.

#include <cstdint>
#include <vector>

#include "campaign/map/map_track.h"
#include "script/records/string_slots.h"

namespace zyn::core {
class FileStreamBase;
}

namespace zyn::campaign {

// The info pages' notes, one entry a page; reading refuses more pages than the game has.
void write_info_pages_state(core::FileStreamBase& writer, const std::vector<script::StringSlots>& pages);
[[nodiscard]] bool read_info_pages_state(core::FileStreamBase& reader, std::vector<script::StringSlots>& pages);
void write_sites_state(core::FileStreamBase& writer, int32_t site_count);
[[nodiscard]] bool read_sites_state(core::FileStreamBase& reader, int32_t site_count);
void write_map_tracks_state(core::FileStreamBase& writer, const std::vector<MapTrack>& tracks);
// The display frames are the map code's to build again.
[[nodiscard]] bool read_map_tracks_state(core::FileStreamBase& reader, std::vector<MapTrack>& tracks);
void write_item_kinds_state(core::FileStreamBase& writer);
[[nodiscard]] bool read_item_kinds_state(core::FileStreamBase& reader);

// The bytes a reader has not read yet (0 for a stream that keeps no buffer).
[[nodiscard]] int64_t unread_bytes(const core::FileStreamBase& reader);
// A stored count the module's table holds, else false with the load error
// naming `kind`.
[[nodiscard]] bool check_stored_count(int32_t stored, int32_t module_count, const char* kind);

}  // namespace zyn::campaign
