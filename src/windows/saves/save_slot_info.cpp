/*
 * Turns savegame headers into what the save and load panels show: a name, a date text, or flags
 * saying why a file is refused. Reading the slots runs the single-file reader once per slot, and
 * that reader judges the header and formats the date. The flags stay in the returned info, where
 * error_text and can_load read them later without touching the file again.
 */
#include "windows/saves/save_slot_info.h"

#include "campaign/savegame/save_game_header.h"
#include "core/files/binary_file_reader.h"
#include "core/text/language_table.h"
#include "core/user/user_files.h"

namespace zyn::windows {

namespace {

constexpr const char* kDateOriginal = "Day %d, %d:%d%d";
constexpr int32_t kHoursPerDay = 24;
constexpr int32_t kMinutesPerHour = 60;

}  // namespace

const char* SaveSlotInfo::error_text() const
{
    // The type is tested first because version numbers mean nothing in a file that is no savegame.
    // Several flags can be set at once.
    if (wrong_type)
        return "Incrct. File Type!";
    if (wrong_version)
        return "Incomp. File Ver.!";
    if (old_module)
        return "Incomp. Mod. Ver.!";
    return nullptr;
}

core::EngineString format_campaign_date(float hours)
{
    const auto whole_hours = static_cast<int32_t>(hours);
    // For 25.5 hours the minute is 1530 % 60 = 30, the day 1 + 25 / 24 = 2 and the hour 25 % 24 =
    // 1, so the default format gives "Day 2, 1:30".
    const int32_t minute = static_cast<int32_t>(hours * static_cast<float>(kMinutesPerHour)) % kMinutesPerHour;
    const char* format = core::language_table().find_format(core::EngineString("ui_day_datedisplay"), kDateOriginal);
    return core::EngineString::format(format, 1 + whole_hours / kHoursPerDay, whole_hours % kHoursPerDay, minute / 10,
                                      minute % 10);
}

SaveSlotInfo read_save_slot_file(const core::EngineString& path, int32_t compatible_module_version)
{
    SaveSlotInfo info;
    core::BinaryFileReader reader;
    if (!reader.open(path))
        return info;
    campaign::SaveGameHeader header;
    const bool whole = header.read(reader) && reader.is_ok();
    info.exists = 1;
    info.version = header.version;
    info.module_version = header.module_version;
    // A header that ran short is no savegame, whatever its first bytes say.
    info.wrong_type = !whole || header.magic != campaign::kSaveGameMagic;
    if (!whole)
        return info;  // the versions of a cut header may never have been read
    // A whole header with another magic still gets this far and fills the name and date;
    // wrong_type alone keeps it from loading.
    info.wrong_version = header.version < campaign::kOldestSaveGameVersion ||
                         header.version > campaign::kSaveGameVersion;
    info.old_module = header.module_version < compatible_module_version;
    info.save_name = header.save_name;
    info.date_text = format_campaign_date(header.campaign_hours);
    return info;
}

std::array<SaveSlotInfo, kSaveSlots> read_save_slots(int32_t compatible_module_version)
{
    std::array<SaveSlotInfo, kSaveSlots> slots;
    for (int32_t slot = 0; slot < kSaveSlots; ++slot)
        slots[static_cast<size_t>(slot)] = read_save_slot_file(core::get_savegame_path(slot),
                                                               compatible_module_version);
    return slots;
}

}  // namespace zyn::windows
