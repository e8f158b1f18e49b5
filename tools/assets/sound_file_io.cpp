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

// The serial number every Ogg stream the maker writes carries ("ZYN2"):
// libsndfile draws one at random, so the same music would differ at every
// run in its serial number and the checksum of each page.
constexpr uint32_t kOggSerial = 0x324E595A;

// An Ogg page: "OggS", version, header type, 8-byte granule position, then
// at 14 the 4-byte serial number, at 18 the page sequence number, at 22 the
// CRC-32 of the whole page (taken with this field zero), at 26 the segment
// count n and n segment lengths; the page ends after them and the segments.
constexpr size_t kOggHeaderSize = 27;
constexpr size_t kOggSerialAt = 14;
constexpr size_t kOggChecksumAt = 22;
constexpr size_t kOggSegmentCountAt = 26;
constexpr uint32_t kOggCrcPolynomial = 0x04C11DB7;  // unreflected, initial value 0

uint32_t ogg_crc(const std::string& bytes, size_t first, size_t count)
{
    uint32_t crc = 0;
    for (size_t i = first; i < first + count; ++i) {
        crc ^= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ kOggCrcPolynomial : crc << 1;
    }
    return crc;
}

void put_u32(std::string& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Gives every page the maker's serial number and its checksum again; false
// when the bytes are not a whole sequence of pages.
bool set_ogg_serial(std::string& bytes, uint32_t serial)
{
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < kOggHeaderSize || bytes.compare(at, 4, "OggS") != 0)
            return false;
        const auto segments = static_cast<uint8_t>(bytes[at + kOggSegmentCountAt]);
        if (bytes.size() - at < kOggHeaderSize + segments)
            return false;
        size_t length = kOggHeaderSize + segments;
        for (size_t i = 0; i < segments; ++i)
            length += static_cast<uint8_t>(bytes[at + kOggHeaderSize + i]);
        if (bytes.size() - at < length)
            return false;
        put_u32(bytes, at + kOggSerialAt, serial);
        put_u32(bytes, at + kOggChecksumAt, 0);
        put_u32(bytes, at + kOggChecksumAt, ogg_crc(bytes, at, length));
        at += length;
    }
    return true;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The words of a list file; false when it cannot be read.
bool read_words(const std::string& path, std::vector<std::string>& words)
{
    const std::optional<std::string> text = zyn::platform::read_file(path);
    if (!text)
        return false;
    std::istringstream stream(*text);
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
    if (*end != '\0' || count < 0 || words.size() < at + 1 + static_cast<size_t>(count) * fields) {
        why = "the count " + words[at] + " does not match the records";
        return false;
    }
    for (long i = 0; i < count; ++i) {
        const std::string& name = words[at + 1 + static_cast<size_t>(i) * fields];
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
    info.format = format == SoundFileFormat::wav_pcm16 ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16)
                                                       : (SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    if (!sf_format_check(&info)) {
        error = path + ": libsndfile cannot write this format (built without Vorbis?)";
        return false;
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = path + ": " + sf_strerror(nullptr);
        return false;
    }
    if (format == SoundFileFormat::ogg_vorbis) {
        double quality = kVorbisQuality;
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    }
    // Samples that reach full scale are clipped, not wrapped.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto frames = static_cast<sf_count_t>(samples.size());
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    const std::string write_error = written == frames ? std::string() : sf_strerror(file);
    if (sf_close(file) != 0 || !write_error.empty()) {
        error = path + ": " + (write_error.empty() ? std::string("cannot be closed") : write_error);
        return false;
    }
    if (format == SoundFileFormat::ogg_vorbis) {
        std::optional<std::string> bytes = zyn::platform::read_file(path);
        if (!bytes || !set_ogg_serial(*bytes, kOggSerial) || !zyn::platform::write_file(path, *bytes)) {
            error = path + ": its Ogg pages cannot be given their serial number";
            return false;
        }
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
    sound.major_format = info.format & SF_FORMAT_TYPEMASK;
    sound.samples.resize(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_float(file, sound.samples.data(), info.frames);
    sf_close(file);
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
    words.clear();
    const std::string music = module_folder + "/music.txt";
    // The track table: name, start flags and continue flags.
    if (!read_words(music, words) || !read_names(words, 0, 3, "music", files, why)) {
        error = music + ": " + (why.empty() ? "cannot be read" : why);
        return false;
    }
    return true;
}
