/*
 * Writes and reads four counted lists of the savegame's state block: info page notes, site slots,
 * map tracks and item kind slots. Sites and item kinds share one pair of templates, which reach
 * each record's slot array through a lookup function handed in. Lists tied to module records pass
 * check_stored_count before any record is touched; the track list, which no module table sizes, is
 * bounded by the bytes left in the stream. A read that fails midway leaves the entries it has
 * already filled changed, so the caller must restore or discard them.
 */
#include "campaign/savegame/module_records_savegame.h"

#include "script/records/string_slots.h"
#include "campaign/savegame/slot_values_field.h"
#include "core/files/file_stream.h"
#include "core/files/savegame_fields.h"
#include "core/log/log.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/items/item_kind.h"

namespace zyn::campaign {

namespace {

// Six fields of 4 bytes, as transfer_track moves them. A field added there has to be counted here
// too, since the limit on the stored track count is worked out from this size.
constexpr int64_t kTrackBytes = 6 * 4;

// The slot values of `count` records, record i's from slots_of(i) (null:
// none, written empty).
template <typename SlotsOf>
void write_slot_lists(core::FileStreamBase& writer, int32_t count, SlotsOf slots_of)
{
    core::SaveFieldWriter io(writer);
    io.i32(count);
    for (int32_t i = 0; i < count; ++i) {
        script::SlotArray none;
        // A record that is not found still takes its place in the list, so the records after it
        // keep their index when the file is read.
        script::SlotArray* slots = slots_of(i);
        (void)transfer_slot_values(io, slots ? *slots : none);
    }
}

// A list no longer than the module's; each record's values replace its
// slots (a record slots_of does not give is passed over).
template <typename SlotsOf>
bool read_slot_lists(core::FileStreamBase& reader, int32_t module_count, const char* kind, SlotsOf slots_of)
{
    core::SaveFieldReader io(reader);
    int32_t stored = 0;
    io.i32(stored);
    if (!io.is_ok() || !check_stored_count(stored, module_count, kind))
        return false;
    // A shorter list is accepted: with 10 records in the module and 8 stored, records 8 and 9 keep
    // the slots they had.
    for (int32_t i = 0; i < stored; ++i) {
        // Takes the values stored for an index without a record, so the stream still moves on to
        // the next record's count.
        script::SlotArray passed_over;
        script::SlotArray* slots = slots_of(i);
        if (!transfer_slot_values(io, slots ? *slots : passed_over))
            return false;
    }
    return true;
}

script::SlotArray* site_slots(int32_t index)
{
    scene::Site* site = scene::find_site(index);
    return site ? &site->slots : nullptr;
}

script::SlotArray* item_kind_slots(int32_t index)
{
    script::ItemKind* kind = script::find_item_kind(index);
    return kind ? &kind->slots : nullptr;
}

template <class Io>
void transfer_track(Io& io, MapTrack& track)
{
    io.f32(track.x);
    io.f32(track.y);
    io.f32(track.z);
    io.f32(track.direction);
    io.f32(track.age);
    io.u32(track.packed);
}

}  // namespace

int64_t unread_bytes(const core::FileStreamBase& reader)
{
    const core::EngineString& buffer = reader.get_buffer();
    return static_cast<int64_t>(buffer.get_length()) - buffer.get_read_pos();
}

bool check_stored_count(int32_t stored, int32_t module_count, const char* kind)
{
    if (stored < 0 || stored > module_count) {
        core::log_warning("Load error: Number of %s in file: %d, exceeds %d", kind, stored, module_count);
        return false;
    }
    return true;
}

void write_info_pages_state(core::FileStreamBase& writer, const std::vector<script::StringSlots>& pages)
{
    writer.write_int(static_cast<int32_t>(pages.size()));
    for (const script::StringSlots& page : pages)
        page.write(writer);
}

bool read_info_pages_state(core::FileStreamBase& reader, std::vector<script::StringSlots>& pages)
{
    int32_t stored = 0;
    reader.read_int(stored);
    if (!reader.is_ok() || !check_stored_count(stored, static_cast<int32_t>(pages.size()), "info_pages"))
        return false;
    for (int32_t i = 0; i < stored && reader.is_ok(); ++i)
        pages[static_cast<size_t>(i)].read(reader);
    return reader.is_ok();
}

void write_sites_state(core::FileStreamBase& writer, int32_t site_count)
{
    write_slot_lists(writer, site_count, site_slots);
}

bool read_sites_state(core::FileStreamBase& reader, int32_t site_count)
{
    return read_slot_lists(reader, site_count, "scenes", site_slots);
}

void write_map_tracks_state(core::FileStreamBase& writer, const std::vector<MapTrack>& tracks)
{
    core::SaveFieldWriter io(writer);
    int32_t count = static_cast<int32_t>(tracks.size());
    io.i32(count);
    for (const MapTrack& track : tracks)
        transfer_track(io, const_cast<MapTrack&>(track));  // the writer only reads the fields
}

bool read_map_tracks_state(core::FileStreamBase& reader, std::vector<MapTrack>& tracks)
{
    core::SaveFieldReader io(reader);
    int32_t count = 0;
    io.i32(count);
    // Dividing the bytes left gives the most whole tracks that can follow: with 60 bytes left, 60
    // / 24 allows 2 and a count of 3 is refused. This has to come before the assign below, which
    // would otherwise reserve memory for whatever count the file claims.
    if (!io.is_ok() || count < 0 || count > unread_bytes(reader) / kTrackBytes) {
        core::log_warning("Load error: Number of map tracks in file: %d, more than the file holds", count);
        return false;
    }
    // The old tracks are replaced only once the count has passed, so a refused count leaves the
    // list as it was.
    tracks.assign(static_cast<size_t>(count), MapTrack{});
    for (MapTrack& track : tracks)
        transfer_track(io, track);
    return io.is_ok();
}

void write_item_kinds_state(core::FileStreamBase& writer)
{
    write_slot_lists(writer, script::item_kind_count(), item_kind_slots);
}

bool read_item_kinds_state(core::FileStreamBase& reader)
{
    return read_slot_lists(reader, script::item_kind_count(), "item kinds", item_kind_slots);
}

}  // namespace zyn::campaign
