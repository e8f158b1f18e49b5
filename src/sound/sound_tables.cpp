// The module's sound tables from sounds.txt: samples (a file and its flags)
// and named sounds built from them, then the engine's own sounds mapped by name.
//
// sounds.txt, blank-separated tokens after a header of two words and the version:
//   sample count, then per sample: file name, flags
//   sound count, then per sound: name, flags, entry count n, then n entries,
//   each a sample index followed by a tag when the version is above 2.

#include <mutex>

#include "config/battle_settings.h"
#include "core/files/current_module.h"
#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "platform/fs/file_system.h"
#include "sound/sound_priority.h"
#include "sound/sound_system.h"

namespace zyn::sound {

using platform::AudioResult;

namespace {

constexpr float kMinDistance3d = 2.0f;   // metres: full volume within
constexpr float kMaxDistance3d = 80.0f;  // metres: no further attenuation beyond

// The first existing file among the sample's places, most specific first:
// the module's language folder, the module, the program's language folder,
// the program. Empty when none exists.
core::EngineString find_sample_file(const core::EngineString& module_path, const core::EngineString& language,
                                    const core::EngineString& name)
{
    const core::EngineString candidates[] = {
        core::EngineString::format("%sSounds\\languages\\%s\\%s", module_path.c_str(), language.c_str(), name.c_str()),
        core::EngineString::format("%sSounds\\%s", module_path.c_str(), name.c_str()),
        core::EngineString::format("Sounds\\languages\\%s\\%s", language.c_str(), name.c_str()),
        core::EngineString::format("Sounds\\%s", name.c_str()),
    };
    for (const core::EngineString& path : candidates) {
        if (platform::file_exists(path.c_str()))
            return path;
    }
    return core::EngineString();
}

// A count read from the file; a negative one is reported and taken as 0.
int32_t read_count(core::TextFileReader& reader, const char* what)
{
    int32_t count = 0;
    reader.read_int(count);
    if (count < 0) {
        core::log_warning("sounds.txt: %s count %d is negative; read as 0", what, count);
        count = 0;
    }
    return count;
}

}  // namespace

void SoundSystem::read_sounds(core::TextFileReader& reader, int32_t version)
{
    if (config::settings::battle.bUseCrossbowAsFirearm) {
        engine_sound_relay_distances[kSndReleaseCrossbow] = 300.0f;
        engine_sound_relay_distances[kSndReleaseCrossbowFar] = 200.0f;
        engine_sound_relay_distances[kSndBulletHitBody] = 70.0f;
    }
    release_sample_table();
    sounds.clear();

    // Records are added as they are read, so a count larger than the file
    // ends at the reader's end-of-file report instead of a huge allocation.
    const int32_t new_sample_count = read_count(reader, "sample");
    for (int32_t i = 0; i < new_sample_count; ++i) {
        samples.emplace_back();
        read_sample(reader, samples.back());
    }
    const int32_t new_sound_count = read_count(reader, "sound");
    for (int32_t i = 0; i < new_sound_count; ++i) {
        sounds.emplace_back();
        read_sound(reader, sounds.back(), version);
    }
    map_engine_sounds();
}

// Releases the loaded samples of the table being replaced; their channels stop.
void SoundSystem::release_sample_table()
{
    for (SoundSample& sample : samples) {
        if (m_audio && sample.sound)
            (void)m_audio->release_sound(sample.sound);
    }
    samples.clear();
}

void SoundSystem::read_sample(core::TextFileReader& reader, SoundSample& sample)
{
    reader.read_string(sample.file_name);
    reader.read_uint(sample.flags);
    sample.sound = platform::SoundHandle{};
    if (!m_audio || !is_sound_on())
        return;
    const core::EngineString language = m_hooks.language_code ? m_hooks.language_code() : core::EngineString();
    const core::EngineString path = find_sample_file(core::module_selection().module_path, language, sample.file_name);
    if (path.empty()) {
        sample.file_name.clear();
        return;
    }
    if ((sample.flags & kSampleStreamed) != 0) {
        sample.file_name = path;
        return;
    }
    const bool flat = (sample.flags & kSampleFlat) != 0;
    const uint32_t mode = platform::kModeLowMemory | platform::kModeSample | platform::kModeSoftware |
                          (flat ? platform::kMode2d : platform::kMode3d);
    if (m_audio->create_sound(path.c_str(), mode, sample.sound) != AudioResult::ok) {
        sample.sound = platform::SoundHandle{};
        core::log_warning_once("Sound file could not be found: %s", path.c_str());
        return;
    }
    if (!flat)
        (void)m_audio->set_3d_min_max_distance(sample.sound, kMinDistance3d, kMaxDistance3d);
    platform::SoundDefaults defaults;
    (void)m_audio->get_sound_defaults(sample.sound, defaults);
    defaults.priority = sample_default_priority(sample.flags);
    (void)m_audio->set_sound_defaults(sample.sound, defaults);
    sample.default_frequency = defaults.frequency;
    (void)m_audio->get_sound_length(sample.sound, sample.length_pcm, platform::TimeUnit::pcm);
    sample.length_seconds = static_cast<float>(sample.length_pcm) / sample.default_frequency;
}

void SoundSystem::read_sound(core::TextFileReader& reader, SoundKind& sound, int32_t version)
{
    reader.read_string(sound.name);
    reader.read_uint(sound.flags);
    const int32_t entry_count = read_count(reader, "sample entry");
    for (int32_t i = 0; i < entry_count; ++i) {
        int32_t sample = 0;
        int32_t tag = 0;
        reader.read_int(sample);
        if (version > 2)
            reader.read_int(tag);
        // Kept as read, so random choices among the entries stay the same;
        // playing checks the index again and plays nothing for a bad one.
        if (sample < 0 || sample >= sample_count())
            core::log_warning("sounds.txt, sound %d '%s': sample index %d is outside the %d samples", sound_count() - 1,
                              sound.name.c_str(), sample, sample_count());
        sound.sample_ids.push_back(sample);
        sound.sample_tags.push_back(tag);
    }
}

void SoundSystem::map_engine_sounds()
{
    for (int32_t engine_sound = 0; engine_sound < kEngineSoundCount; ++engine_sound) {
        engine_sound_ids[engine_sound] = -1;
        for (int32_t id = 0; id < sound_count(); ++id) {
            if (sounds[id].name.equals_cstr(kEngineSoundNames[engine_sound])) {
                engine_sound_ids[engine_sound] = id;
                break;
            }
        }
        if (engine_sound_ids[engine_sound] < 0)
            core::log_message("Unable to map sound %s", kEngineSoundNames[engine_sound]);
    }
}

void load_sounds_file(SoundSystem& system)
{
    core::TextFileReader reader;
    reader.open_or_fail(core::module_selection().module_path.concat_cstr("sounds.txt"));
    core::EngineString word;
    reader.read_string(word);
    reader.read_string(word);
    int32_t version = 0;
    reader.read_int(version);
    system.read_sounds(reader, version);
    (void)reader.close();
}

}  // namespace zyn::sound
