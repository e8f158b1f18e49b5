// Saving and loading a slot's file. A save writes a temporary file in the
// Savegames folder, reads it back to compare its byte sum with the one the
// writer kept, copies the slot's previous file to the backup and then
// replaces the slot in one rename, so the slot's file is either the old
// save or the new one at any moment. A load reads the whole file and, when
// any part is refused, puts back the state the Game had before it began.

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/game.h"

#include <optional>
#include <string>
#include <vector>

#include "campaign/campaign_events.h"
#include "campaign/savegame/save_game_header.h"
#include "core/files/binary_file_reader.h"
#include "core/files/binary_file_writer.h"
#include "core/files/checksum_file_writer.h"
#include "core/log/log.h"
#include "core/tasks/game_clock.h"
#include "core/text/language_table.h"
#include "core/user/user_files.h"
#include "core/user/user_paths.h"
#include "platform/fs/file_system.h"
#include "script/hooks/engine_hooks.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

const char* const kTemporaryName = "new_game.sav";
const char* const kBackupName = "last_savegame_backup.sav";
constexpr uint32_t kDefaultMessageColour = 0xFFFFFFFF;
constexpr uint32_t kSaveFailedColour = 0xFFFF3333;

// The state held in memory as a reader: what a refused load restores.
class StateSnapshotReader : public core::BinaryFileReader {
public:
    void take_bytes_of(const core::EngineString& bytes)
    {
        m_buffer = bytes;
        m_buffer.set_read_pos(0);
        m_failed = false;
        m_read_past_end = false;
    }
    bool open(const core::EngineString&) override { return false; }
};

// The byte sum of the file as the checksum writer keeps it; none when the
// file cannot be read back.
std::optional<uint64_t> sum_file_bytes(const core::EngineString& path)
{
    const std::optional<std::string> bytes = platform::read_file(path.c_str());
    if (!bytes)
        return std::nullopt;
    uint64_t sum = 0;
    for (const char c : *bytes)
        sum += static_cast<uint8_t>(c);
    return sum;
}

// Writes the header and the state into the temporary file, reads it back
// and compares the sums. False on any failure, the reason logged.
bool write_checked_file(Game& game, const core::EngineString& path, const core::EngineString* name)
{
    core::log_message("Creating new savegame file...");
    core::ChecksumFileWriter writer;
    writer.set_byte_sum(0);
    if (!writer.open(path)) {
        core::log_warning("Unable to create the savegame file %s", path.c_str());
        return false;
    }
    core::log_message("Saving header...");
    SaveGameHeader header;
    game.fill_save_header(header);
    if (name)
        header.save_name = *name;
    header.write(writer);
    core::log_message("Saving game state...");
    game.write_state(writer);
    core::log_message("Closing new save game file...");
    const bool written = writer.is_ok() && writer.close();
    if (!written)
        return false;
    core::log_message("Starting checksum control...");
    core::log_message("Performing checksum control...");
    const std::optional<uint64_t> sum = sum_file_bytes(path);
    if (!sum) {
        core::log_warning("Unable to open file %s", path.c_str());
        return false;
    }
    if (*sum != writer.get_byte_sum()) {
        core::log_message("Savegame checksum control failed!");
        return false;
    }
    core::log_message("Savegame checksum control succeeded!");
    return true;
}

}  // namespace

void Game::fill_save_header(SaveGameHeader& header) const
{
    const script::Troop* player = script::find_troop(player_troop);
    header.player_name.clear();
    if (player) {
        const bool stored_name = player->renamed != 0 || !core::language_table().find_text(player->id);
        header.player_name = stored_name ? player->name : player->get_name();
        header.player_level = player->level;
    }
    header.save_name = save_name.get_length() > 0 ? save_name : header.player_name;
    header.module_version = module_version;
    const uint64_t now = core::clock_ticks[core::kCampaignClock];
    header.campaign_hours = static_cast<float>(static_cast<double>(now - campaign_timer.start) /
                                               core::kClockTicksPerUnit);
}

bool Game::save(int32_t slot, const core::EngineString* name)
{
    if (slot >= 0)
        save_slot = slot;
    core::log_message("Saving game...");
    const core::EngineString path = core::get_savegame_path(save_slot);
    const core::EngineString temporary = core::get_module_savegames_path(core::EngineString(kTemporaryName));
    bool saved = path.get_length() > 0 && temporary.get_length() > 0 && write_checked_file(*this, temporary, name);
    // The file holds the live parties only, and the removed ones, which wait
    // in their slots, in its run state: a game loaded from it finds them
    // where the saved game had them. The saved game lets them go now.
    parties.purge_removed();
    if (saved) {
        // The slot's previous file becomes the backup by a copy, so the slot
        // keeps a whole file until the rename below replaces it at once.
        core::log_message("Backing up old file name...");
        const core::EngineString backup = core::get_module_savegames_path(core::EngineString(kBackupName));
        if (platform::file_exists(path.c_str()) && !platform::copy_file(path.c_str(), backup.c_str()))
            core::log_warning("Unable to keep the previous savegame as %s", backup.c_str());
        core::log_message("Renaming new savegame file...");
        saved = platform::rename_file(temporary.c_str(), path.c_str());
    }
    if (!saved) {
        if (temporary.get_length() > 0)
            platform::remove_file(temporary.c_str());
        core::log_message("Savegame failed!");
        core::show_screen_message(core::EngineString("Error: Unable to save game!!!!!"), kSaveFailedColour);
        return false;
    }
    core::log_message("Savegame succeded!");
    core::show_screen_message(core::localize(core::EngineString("ui_game_saved_successfully")), kDefaultMessageColour);
    campaign_events().saved();
    (void)script::run_engine_script(script::kHookZynGameSaved, save_slot, 0);
    return true;
}

void Game::quick_save()
{
    core::show_screen_message(core::localize(core::EngineString("ui_quick_saving")), kDefaultMessageColour);
    (void)save(-1, nullptr);
}

void Game::auto_save()
{
    if (save_anytime != 0)
        return;
    core::show_screen_message(core::localize(core::EngineString("ui_autosaving")), kDefaultMessageColour);
    (void)save(-1, nullptr);
}

bool Game::load_savegame(const core::EngineString& path, SaveGameHeader* header_out)
{
    core::BinaryFileReader reader;
    SaveGameHeader header;
    bool loaded = reader.open(path) && header.read(reader) && reader.is_ok() && header.is_valid();
    if (loaded) {
        core::BinaryFileWriter snapshot;
        write_state(snapshot);
        // The parties' part reads by the troops' hero flags, which the file's
        // troops part (read later) may have changed when it is refused: the
        // troops come back first, so the snapshot reads as it was written.
        std::vector<script::Troop> troops;
        troops.reserve(static_cast<size_t>(script::troop_count()));
        for (int32_t i = 0; i < script::troop_count(); ++i)
            troops.push_back(script::get_troop(i));
        loaded = read_state(reader, header.version) && reader.is_ok();
        if (!loaded) {
            for (int32_t i = 0; i < script::troop_count(); ++i)
                script::get_troop(i) = troops[static_cast<size_t>(i)];
            StateSnapshotReader restore;
            restore.take_bytes_of(snapshot.get_buffer());
            if (!read_state(restore, kSaveGameVersion))
                core::log_warning("The state before the refused savegame did not come back whole");
        }
    }
    if (!loaded) {
        core::log_error_on_screen("cannot load %s", path.c_str());
        return false;
    }
    if (header_out)
        *header_out = header;
    // The conversation before the load was another campaign's: its partner's
    // party and troop mean nothing in this one.
    dialogue_state().clear_conversation();
    campaign_events().save_loaded();
    (void)script::run_engine_script(script::kHookZynSavegameLoaded, save_slot, 0);
    return true;
}

}  // namespace zyn::campaign
