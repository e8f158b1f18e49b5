#pragma once
// The sound maker's files, through libsndfile: effects as 16-bit WAV, music
// as Ogg Vorbis, mono at kSoundRate; and the lists of files a module's
// sounds.txt and music.txt name.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sound_synth.h"

enum class SoundFileFormat { wav_pcm16, ogg_vorbis };

// The format a file name asks for by its extension (".wav", ".ogg", in any
// case); none for any other.
std::optional<SoundFileFormat> sound_format_of(const std::string& file_name);

// Writes mono samples at kSoundRate; false with the reason in `error`. The
// same samples make the same bytes (an Ogg stream's serial number is fixed).
bool write_sound_file(const std::string& path, const Samples& samples, SoundFileFormat format, std::string& error);

struct DecodedSound {
    int32_t sample_rate = 0;
    int32_t channels = 0;
    int32_t major_format = 0;  // libsndfile's SF_FORMAT_TYPEMASK part: SF_FORMAT_WAV, SF_FORMAT_OGG...
    Samples samples;           // interleaved
};
std::optional<DecodedSound> read_sound_file(const std::string& path);

// A file a module's lists name: "Sounds" or "music", and the name as written.
struct ModuleSoundFile {
    std::string folder;
    std::string name;
};

// Every sample file of the module's sounds.txt, then every track of its
// music.txt, in file order (a name listed twice once); false with the file
// and the reason in `error` when a list cannot be read.
bool read_module_sound_files(const std::string& module_folder, std::vector<ModuleSoundFile>& files, std::string& error);
