// A map event's savegame record and the Game's pool of them (the record's
// layout is drawn in map_event.h, the pool's in block_pool.h). A battle
// whose side did not survive into the savegame ends as it is read.

#include "campaign/game.h"
#include "campaign/map_events/map_event.h"
#include "core/files/file_stream.h"
#include "core/files/savegame_fields.h"
#include "core/log/log.h"
#include "core/text/engine_string.h"

namespace zyn::campaign {

namespace {

// Far more events than a campaign holds; a larger count is a damaged file.
constexpr int32_t kMaxMapEventSlots = 16384;

// The one field order of the record, for the writer and the reader.
template <class Io>
void transfer_record(Io& io, MapEvent& event)
{
    core::EngineString name;  // always written empty; what a file holds is skipped
    io.string(name);
    io.i32(event.kind);
    io.f32(event.position.x);
    io.f32(event.position.y);
    io.f32(event.land_position.x);
    io.f32(event.land_position.y);
    float unused = 0.0f;
    io.f32(unused);
    unused = 0.0f;
    io.f32(unused);
    io.i32(event.party_a);
    io.i32(event.party_b);
    io.u64(event.timer.start);
    io.f32(event.interval);
}

bool is_known_kind(int32_t kind) { return kind == kMapEventPlain || kind == kMapEventBattle || kind == kMapEventShip; }

}  // namespace

void MapEvent::write(core::FileStreamBase& stream) const
{
    core::SaveFieldWriter io(stream);
    // The transfer takes its fields by reference for both directions; the writer only reads them.
    transfer_record(io, const_cast<MapEvent&>(*this));
}

bool MapEvent::read(core::FileStreamBase& stream)
{
    core::SaveFieldReader io(stream);
    transfer_record(io, *this);
    if (!io.is_ok())
        return false;
    if (!is_known_kind(kind)) {
        core::log_warning("Map event %d: kind %d is none of 0 (plain), 1 (battle) and 2 (ship)", index, kind);
        return false;
    }
    return true;
}

void write_map_events(core::FileStreamBase& stream, const core::BlockPool<MapEvent>& events)
{
    events.write(stream, [](core::FileStreamBase& out, const MapEvent& event) { event.write(out); });
}

bool read_map_events(core::FileStreamBase& stream, Game& game)
{
    core::BlockPool<MapEvent>& events = game.map_events;
    if (!events.read(stream, "Map events", kMaxMapEventSlots,
                     [](core::FileStreamBase& in, MapEvent& event) { return event.read(in); }))
        return false;
    const bool running = campaign::game() == &game;
    for (int32_t id = events.first_live_index(); id < events.count_in_use(); events.next_live_index(id)) {
        MapEvent& event = events.get(id);
        if (event.kind != kMapEventBattle)
            continue;
        // The party records do not carry the battle they fight in: the
        // event's two sides take it back, for the AI and the spotting that
        // read it.
        if (game.party_exists(event.party_a) && game.party_exists(event.party_b)) {
            game.get_party(event.party_a)->map_event = id;
            game.get_party(event.party_b)->map_event = id;
            continue;
        }
        if (running)
            event.end();
        else
            (void)events.free(id);
    }
    return true;
}

}  // namespace zyn::campaign
