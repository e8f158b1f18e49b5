/*
 * Builds the track table from a token reader placed at the track count. Each entry's file name
 * becomes a path, and its two flag words become the masks that say where the track may start and
 * where it may go on. The entries keep the file's order.
 */
#include "sound/music_track.h"

#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "platform/fs/file_system.h"

namespace zyn::sound {

namespace {

core::EngineString find_track_file(const core::EngineString& module_path, const core::EngineString& name)
{
    const core::EngineString candidates[] = {
        core::EngineString::format("%smusic/%s", module_path.c_str(), name.c_str()),
        core::EngineString::format("%sMusic/%s", module_path.c_str(), name.c_str()),
        core::EngineString::format("music/%s", name.c_str()),
    };
    // The first path that exists wins, so a module's own file hides the program's file of the same
    // name.
    for (const core::EngineString& path : candidates) {
        if (platform::file_exists(path.c_str()))
            return path;
    }
    return core::EngineString::format("Music/%s", name.c_str());
}

}  // namespace

std::vector<MusicTrack> read_music_tracks(core::TextFileReader& reader, const core::EngineString& module_path)
{
    int32_t count = 0;
    reader.read_int(count);
    if (count < 0) {
        core::log_warning("music.txt: track count %d is negative; read as 0", count);
        count = 0;
    }
    std::vector<MusicTrack> tracks;
    for (int32_t i = 0; i < count; ++i) {
        MusicTrack track;
        core::EngineString name;
        uint32_t continue_flags = 0;
        reader.read_string(name);
        reader.read_uint(track.flags);
        reader.read_uint(continue_flags);
        track.file_name = find_track_file(module_path, name);
        // Start flags 0x41 with continue flags 0x02 give continue_flags 0x43, start_cultures 0x01
        // and continue_cultures 0x03. Without a culture bit in the start flags, both culture masks
        // become 0x3F.
        track.continue_flags = track.flags | continue_flags;
        track.start_cultures = track.flags & kTrackCultureMask;
        if (track.start_cultures == 0)
            track.start_cultures = kTrackCultureMask;
        track.continue_cultures = (track.continue_flags & kTrackCultureMask) | track.start_cultures;
        tracks.push_back(track);
    }
    return tracks;
}

}  // namespace zyn::sound
