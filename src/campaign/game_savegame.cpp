#include "campaign/game.h"

#include <utility>
#include <vector>

#include "campaign/factions/faction.h"
#include "campaign/party_templates/party_template.h"
#include "campaign/quests/quest.h"
#include "campaign/savegame/continuation_savegame.h"
#include "campaign/savegame/game_fields_savegame.h"
#include "campaign/savegame/module_records_savegame.h"
#include "campaign/savegame/save_game_header.h"
#include "campaign/savegame/troops_savegame.h"
#include "core/files/file_stream.h"
#include "core/files/savegame_fields.h"
#include "core/log/log.h"
#include "mission/hits/player_tallies.h"
#include "script/loading/script_savegame.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

// After the parties the main party's regular stacks carry the values the
// party window and the upgrades keep for them; the first 32 stacks also
// their 32 per-stack script values.
// `heroes_seen` gets each stack's troop and whether it was taken for a hero,
// which the troops read later must confirm.
template <class Io>
bool transfer_main_party_stacks(Io& io, Game& game, std::vector<std::pair<int32_t, bool>>* heroes_seen = nullptr)
{
    Party* main = game.party_exists(game.main_party) ? game.get_main_party() : nullptr;
    if (!main)
        return true;
    for (int32_t i = 0; i < main->stack_count; ++i) {
        PartyStack& stack = main->get_stack(i);
        const script::Troop* troop = script::find_troop(stack.troop);
        const bool hero = troop && troop->is_hero();
        if (heroes_seen)
            heroes_seen->emplace_back(stack.troop, hero);
        if (hero)
            continue;
        io.f32(stack.experience);
        io.i32(stack.upgradable);
        if (i < kStackValueStacks)
            for (int32_t k = 0; k < kValuesPerStack; ++k)
                io.i32(game.stack_values[static_cast<size_t>(i * kValuesPerStack + k)]);
        // (A writer may be a buffer that was never opened, which is never "ok".)
        if (Io::kReading && !io.is_ok())
            return false;
    }
    return true;
}

// The fields after the item kinds: the player's face and his kill counters.
template <class Io>
void transfer_trailing_values(Io& io, Game& game)
{
    uint64_t face[2] = {0, 0};
    script::Troop* player = script::find_troop(game.player_troop);
    if (player) {
        face[0] = player->face_key_1[0];
        face[1] = player->face_key_1[1];
    }
    io.u64(face[0]);
    io.u64(face[1]);
    if (Io::kReading && player && io.is_ok()) {
        player->face_key_1[0] = face[0];
        player->face_key_1[1] = face[1];
    }
    mission::PlayerTallies& tallies = mission::player_tallies();
    io.i32(tallies.kills);
    io.i32(tallies.knock_outs);
    io.i32(tallies.friendly_kills);
    io.i32(tallies.friendly_knock_outs);
}

// A party that names a removed party as its host or among its guests
// keeps no such reference: the host becomes none and the guest leaves the
// list (scanned from the last entry, so removals keep the rest in order).
void clear_dangling_attachments(Game& game)
{
    PartyTable& table = game.parties;
    for (int32_t id = table.first_id(); id < table.ids_issued(); table.next_id(id)) {
        Party* party = table.find_party(id);
        if (!party)
            continue;
        if (party->attached_to != -1 && !game.party_exists(party->attached_to))
            party->attached_to = -1;
        std::vector<int32_t>& guests = party->attached_parties;
        for (size_t k = guests.size(); k-- > 0;)
            if (!game.party_exists(guests[k]))
                guests.erase(guests.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

}  // namespace

// The twenty items in the file's order, each record list writing and
// reading its own records through one field order, then what the game runs
// on beyond them (continuation_savegame.h).
void Game::write_state(core::FileStreamBase& writer) const
{
    Game& self = const_cast<Game&>(*this);  // the writer only reads the fields
    core::SaveFieldWriter io(writer);
    transfer_game_opening(io, self, kSaveGameVersion);
    SaveLayout layout = current_save_layout();
    transfer_game_fields(io, self, layout);
    script::write_script_savegame(writer);
    write_quests_state(writer, quests);
    write_info_pages_state(writer, info_page_notes);
    write_sites_state(writer, site_count());
    write_factions_state(writer, factions);
    write_map_tracks_state(writer, map_tracks);
    write_party_templates_state(writer);
    parties.write(writer);
    (void)transfer_main_party_stacks(io, self);
    write_map_events(writer, map_events);
    write_troops_state(writer, layout);
    write_item_kinds_state(writer);
    transfer_trailing_values(io, self);
    write_continuation(writer, *this);
}

bool Game::read_state(core::FileStreamBase& reader, int32_t version)
{
    core::SaveFieldReader io(reader);
    transfer_game_opening(io, *this, version);
    SaveLayout layout;
    transfer_game_fields(io, *this, layout);
    if (!io.is_ok() || !script::read_script_savegame(reader) || !read_quests_state(reader, quests) ||
        !read_info_pages_state(reader, info_page_notes) || !read_sites_state(reader, site_count()) ||
        !read_factions_state(reader, factions) || !read_map_tracks_state(reader, map_tracks) ||
        !read_party_templates_state(reader))
        return false;
    if (!parties.read(reader, version)) {
        core::log_warning("Load error: the parties are refused");
        return false;
    }
    clear_dangling_attachments(*this);
    std::vector<std::pair<int32_t, bool>> heroes_seen;
    if (!transfer_main_party_stacks(io, *this, &heroes_seen))
        return false;
    if (!read_map_events(reader, *this) || !read_troops_state(reader, layout) || !read_item_kinds_state(reader))
        return false;
    // The stacks' values were read by the hero flags the troops had before;
    // a file whose troops say otherwise does not fit its own party part.
    for (const auto& [troop_id, hero] : heroes_seen) {
        const script::Troop* troop = script::find_troop(troop_id);
        if ((troop && troop->is_hero()) != hero) {
            core::log_warning("Load error: troop %d of the main party changed between hero and regular", troop_id);
            return false;
        }
    }
    transfer_trailing_values(io, *this);
    return io.is_ok() && read_continuation(reader, *this);
}

}  // namespace zyn::campaign
