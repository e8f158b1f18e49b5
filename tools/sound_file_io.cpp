/*
 * Reads and writes sound files through libsndfile, and lists the sound files a module names in its
 * text tables. Writing takes mono float samples at one fixed rate and stores them as 16-bit WAV or
 * Ogg Vorbis; reading gives back interleaved floats with the rate, channel count and container
 * found in the file. The module listing splits sounds.txt and music.txt into words and picks the
 * file names out by position, so both tables share one reader. Failures come back as false or an
 * empty optional, with a message where the caller passes a string for it.
 */
#include "sound_file_io.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "platform/fs/file_system.h"

namespace {

// Vorbis quality, 0 (smallest) to 1 (best): music at this rate keeps its
// tone and stays near 50 KB for ten seconds.
constexpr double kVorbisQuality = 0.4;

std::string lower(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, so each char goes through
    // unsigned char first; a byte above 127 may be negative as a plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The words of a list file; false when it cannot be read.
bool read_words(const std::string& path, std::vector<std::string>& words)
{
    const std::optional<std::string> text = platform::read_file(path);
    if (!text)
        return false;
    std::istringstream stream(*text);
    // Any run of blanks or newlines separates words, so line breaks carry no meaning. Words are
    // appended: a caller that reuses the vector has to clear it first.
    for (std::string word; stream >> word;)
        words.push_back(word);
    return true;
}

// Reads "<count>" then count records of `fields` words each, the first of
// them a file name, from `at` on.
bool read_names(const std::vector<std::string>& words, size_t at, size_t fields, const std::string& folder,
                std::vector<ModuleSoundFile>& files, std::string& why)
{
    if (at >= words.size()) {
        why = "no count";
        return false;
    }
    char* end = nullptr;
    const long count = std::strtol(words[at].c_str(), &end, 10);
    // Words beyond the last record are allowed, missing ones are not. With the count at word 3 and
    // two fields, a count of 2 needs at least 3 + 1 + 2 x 2 = 8 words.
    if (*end != '\0' || count < 0 || words.size() < at + 1 + static_cast<size_t>(count) * fields) {
        why = "the count " + words[at] + " does not match the records";
        return false;
    }
    for (long i = 0; i < count; ++i) {
        // Skips the count and the earlier records: with at 3 and two fields, record 1 has its name
        // at word 3 + 1 + 2 = 6.
        const std::string& name = words[at + 1 + static_cast<size_t>(i) * fields];
        // A file may serve several records but is listed once, at its first place. The folder is
        // compared too, so equal names in the two folders stay separate entries.
        const bool listed = std::any_of(files.begin(), files.end(), [&](const ModuleSoundFile& file) {
            return file.folder == folder && file.name == name;
        });
        if (!listed)
            files.push_back({folder, name});
    }
    return true;
}

}  // namespace

std::optional<SoundFileFormat> sound_format_of(const std::string& file_name)
{
    const std::string extension = lower(std::filesystem::path(file_name).extension().string());
    if (extension == ".wav")
        return SoundFileFormat::wav_pcm16;
    if (extension == ".ogg")
        return SoundFileFormat::ogg_vorbis;
    return std::nullopt;
}

bool write_sound_file(const std::string& path, const Samples& samples, SoundFileFormat format, std::string& error)
{
    SF_INFO info{};
    info.samplerate = kSoundRate;
    info.channels = 1;
    info.format =
        format == SoundFileFormat::wav_pcm16 ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16) : (SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    if (!sf_format_check(&info)) {
        error = path + ": libsndfile cannot write this format (built without Vorbis?)";
        return false;
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        // There is no handle to ask when opening fails, so the null argument fetches the library's
        // last open error.
        error = path + ": " + sf_strerror(nullptr);
        return false;
    }
    if (format == SoundFileFormat::ogg_vorbis) {
        double quality = kVorbisQuality;
        // The encoder takes its quality before the first samples are written, so this has to stay
        // ahead of the write.
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    }
    // Samples that reach full scale are clipped, not wrapped.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // With one channel a frame is a single sample, so the sample count serves as the frame count.
    const auto frames = static_cast<sf_count_t>(samples.size());
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    // The message is copied before sf_close, which frees the handle it is asked from.
    const std::string write_error = written == frames ? std::string() : sf_strerror(file);
    // sf_close stands first in the condition so that the file is closed after a failed write too.
    // A write error takes precedence over a close error in the message.
    if (sf_close(file) != 0 || !write_error.empty()) {
        error = path + ": " + (write_error.empty() ? std::string("cannot be closed") : write_error);
        return false;
    }
    return true;
}

std::optional<DecodedSound> read_sound_file(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    DecodedSound sound;
    sound.sample_rate = info.samplerate;
    sound.channels = info.channels;
    // Keeps only the container, such as WAV or OGG, and drops the sample encoding and byte order
    // bits.
    sound.major_format = info.format & SF_FORMAT_TYPEMASK;
    sound.samples.resize(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_float(file, sound.samples.data(), info.frames);
    sf_close(file);
    // A file that yields fewer frames than its header announces is refused whole, not returned
    // with a silent tail.
    if (got != info.frames)
        return std::nullopt;
    return sound;
}

bool read_module_sound_files(const std::string& module_folder, std::vector<ModuleSoundFile>& files, std::string& error)
{
    files.clear();
    std::vector<std::string> words;
    std::string why;
    const std::string sounds = module_folder + "/sounds.txt";
    // "soundsfile version <n>", then the sample table: name and flags.
    if (!read_words(sounds, words) || !read_names(words, 3, 2, "Sounds", files, why)) {
        error = sounds + ": " + (why.empty() ? "cannot be read" : why);
        return false;
    }
    // Without this the music words would land behind those of sounds.txt, and word 0, where the
    // track count is expected, would be "soundsfile".
    words.clear();
    const std::string music = module_folder + "/music.txt";
    // The track table: name, start flags and continue flags.
    if (!read_words(music, words) || !read_names(words, 0, 3, "music", files, why)) {
        // An empty why means the file could not be read, since read_names sets it whenever it
        // fails. The entries from sounds.txt stay in files on this path.
        error = music + ": " + (why.empty() ? "cannot be read" : why);
        return false;
    }
    return true;
}
