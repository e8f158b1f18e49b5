/*
 * Moves setting values between the typed globals, the text entries in config_store and the files
 * on disk. A read parses one file into the store, refreshes every setting from it, then passes
 * copies to the log and the game context. A write goes the other way and merges the result into a
 * remembered copy of the file. Both take config_store_mutex, which is recursive, so
 * load_config_files and save_config_files can hold it across several calls.
 */
#include "config/config_keys.h"

#include <map>
#include <type_traits>
#include <variant>

#include "config/application_settings.h"
#include "config/config_key.h"
#include "config/config_store.h"
#include "config/config_values.h"
#include "core/context/game_context.h"
#include "core/log/log.h"

namespace zyn::config {

namespace {

// Inherits the call operator of each lambda, so std::visit picks one by pointer type. A new
// SettingRef alternative without a matching lambda fails to compile.
template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets Overloaded{...} deduce its bases from the lambdas, whose types have no names to write.
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The range is applied to whatever the getter returns, including the current value passed as the
// default, so an out-of-range value is corrected even when no file has the key.
void read_key(const char* section, const ConfigKey& k)
{
    std::visit(Overloaded{
                   [&](int32_t* s) { *s = apply_int_range(k.range, config_get_int(section, k.name, *s)); },
                   [&](uint32_t* s) { *s = config_get_hex(section, k.name, *s); },
                   [&](float* s) { *s = apply_float_range(k.range, config_get_float(section, k.name, *s)); },
                   [&](bool* s) { *s = config_get_bool(section, k.name, *s); },
                   [&](core::EngineString* s) { *s = config_get_string(section, k.name, *s); },
                   [&](core::Vec2* s) { *s = config_get_vec2(section, k.name, *s); },
                   [&](core::Vec3* s) { *s = config_get_vec3(section, k.name, *s); },
                   [&](IntPair* s) { *s = config_get_ivec2(section, k.name, *s); },
                   [&](char* s) { *s = config_get_char(section, k.name, *s); },
               },
               k.setting);
    // Runs whether or not the file had the key, and before later keys are read, so the hook may
    // use this setting but not those after it.
    if (k.after_read)
        k.after_read();
}

// Changes only the store, not the disk. No range is applied here; an out-of-range value set by
// code is saved as it is and corrected at the next read.
void write_key(const char* section, const ConfigKey& k)
{
    std::visit(Overloaded{
                   [&](int32_t* s) { config_set_int(config_store, section, k.name, *s); },
                   [&](uint32_t* s) { config_set_hex(config_store, section, k.name, *s); },
                   [&](float* s) { config_set_float(config_store, section, k.name, *s); },
                   [&](bool* s) { config_set_bool(config_store, section, k.name, *s); },
                   [&](core::EngineString* s) { config_set_string(config_store, section, k.name, *s); },
                   [&](core::Vec2* s) { config_set_vec2(config_store, section, k.name, *s); },
                   [&](core::Vec3* s) { config_set_vec3(config_store, section, k.name, *s); },
                   [&](IntPair* s) { config_set_ivec2(config_store, section, k.name, *s); },
                   [&](char* s) { config_set_char(config_store, section, k.name, *s); },
               },
               k.setting);
}

// The log sits below the configuration, so its settings are handed down here.
void copy_log_settings()
{
    core::LogSettings& log = core::log_settings();
    log.edit_mode = settings::general.bEditMode;
    log.suppress_warnings = settings::general.bSuppressWarnings;
    log.suppress_performance_warnings = settings::general.bSuppressPerformanceWarnings;
    log.suppress_script_errors = settings::general.bSuppressScriptErrors;
    log.log_path = settings::log.sLogPath;
    log.auto_flush = settings::log.bAutoFlushLog;
    log.backup_on_exit = settings::log.bBackupOnExit;
    log.stored_log_directory = settings::log.sStoredLogDirectory;
    log.max_stored_logs = settings::log.iMaxNumStoredLogs;
    // [Threads] is the last section read, so this copy has to wait until the whole walk is
    // finished.
    log.threaded = settings::threads.bThreadedLogger;
    log.advanced_format = settings::dedicated_server.bAdvancedLogFormat;
    // Comes after all the assignments, so that the logger is handed a completely filled record.
    core::hand_log_settings_to_logger();
}

// Each configuration file as this run last wrote it (guarded by
// config_store_mutex), so that a save need not read it again.
std::map<core::EngineString, ConfigStore, ByteOrder>& written_files()
{
    static std::map<core::EngineString, ConfigStore, ByteOrder> files;
    return files;
}

// The game context sits below the configuration too.
void copy_game_context_settings()
{
    core::GameContextSettings& context = core::game_context_settings();
    context.storage_path = settings::general.sStoragePath;
    context.module_download_url = settings::general.sModuleDownloadUrl;
}

}  // namespace

void read_config_keys(const core::EngineString& path)
{
    const ConfigStoreLock lock(config_store_mutex());
    config_store.parse_file(path);
    // The remembered copy may be stale by now: load_config_files can replace the module's file
    // with its template just before this call.
    written_files().erase(path);
    for (const ConfigSection& section : config_sections())
        for (const ConfigKey& k : section.keys)
            read_key(section.name, k);
    copy_log_settings();
    copy_game_context_settings();
}

// If the user's file sets a key to 20 and the module's file later sets it to 30, the store's entry
// belongs to the module's file. Saving the user's file then leaves its own 20 in place.
bool write_config_keys(const core::EngineString& path)
{
    const ConfigStoreLock lock(config_store_mutex());
    for (const ConfigSection& section : config_sections())
        for (const ConfigKey& k : section.keys)
            write_key(section.name, k);

    // The file as it is on disk keeps what the program does not know, and
    // what another file set last; on top come the settings this file set last.
    auto kept = written_files().find(path);
    // Reached on the first write of a path, or after its copy was dropped; the constructor parses
    // the file from disk.
    if (kept == written_files().end())
        kept = written_files().emplace(path, ConfigStore(path)).first;
    ConfigStore& file = kept->second;
    // Merging overwrites or adds entries but removes none. Only sections and keys are remembered,
    // so comment lines do not survive the rewrite.
    file.merge(config_store.extract_file(path));
    if (file.write_file(path))
        return true;
    // The copy already holds values that did not reach the disk, so it is dropped and the next
    // save starts from the file again.
    written_files().erase(kept);
    return false;
}

}  // namespace zyn::config
