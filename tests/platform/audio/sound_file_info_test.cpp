/*
 * Assembles small RIFF/WAVE files byte by byte, writes each to a temporary folder and checks what
 * read_sound_file_info makes of it. The helpers nest: the integer writers feed format_chunk, and
 * wave_file wraps the finished chunks in the RIFF header. The caller passes a fallback frequency
 * and length, which must come back unchanged for a file that is not RIFF. Damaged WAVE files must
 * be reported as bad_format instead.
 */
#include "platform/audio/sound_file_info.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <string>

namespace zyn::platform {

namespace {

using platform::SoundFileStatus;

// Four bytes, lowest first, as RIFF stores its numbers: 400 is 0x190 and becomes 90 01 00 00. The
// braces list single characters, so zero bytes stay in the string instead of ending it.
std::string wav_u32(uint32_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
}

// Keeps the low 16 bits only, lowest byte first; higher bits of the value are dropped.
std::string u16(uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

// A 16-byte PCM format chunk (format tag 1). For 44100 Hz, 2 channels and 16 bits the block align
// is 2 * 16 / 8 = 4 bytes and the byte rate 44100 * 4 = 176400.
std::string format_chunk(uint32_t rate, uint32_t channels, uint32_t bits)
{
    const uint32_t align = channels * bits / 8;
    return "fmt " + wav_u32(16) + u16(1) + u16(channels) + wav_u32(rate) + wav_u32(rate * align) + u16(align) +
           u16(bits);
}

// The RIFF size counts what follows the size field, so it is the 4 bytes of "WAVE" plus the
// chunks. The chunks must already carry their own headers and padding.
std::string wave_file(const std::string& chunks)
{
    return "RIFF" + wav_u32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

TEST(SoundFileInfo, ReadsFrequencyAndLengthFromWaveHeaders)
{
    struct Case {
        const char* name;
        std::string bytes;
        SoundFileStatus status;
        float frequency;
        // Length in frames, not bytes: 4000 data bytes at a block align of 4 are 1000 frames, and
        // 8 bytes are 2.
        uint32_t length_pcm;
    };
    const std::string stereo16 = format_chunk(44100, 2, 16);
    const Case cases[] = {
        {"mono 8-bit", wave_file(format_chunk(8000, 1, 8) + "data" + wav_u32(400) + std::string(400, '\x80')),
         SoundFileStatus::ok, 8000.0f, 400},
        {"stereo 16-bit", wave_file(stereo16 + "data" + wav_u32(4 * 1000) + std::string(4000, '\0')),
         SoundFileStatus::ok, 44100.0f, 1000},
        {"odd chunk before the data is padded",
         wave_file(stereo16 + "LIST" + wav_u32(3) + "abc" + std::string(1, '\0') + "data" + wav_u32(8) +
                   std::string(8, '\0')),
         SoundFileStatus::ok, 44100.0f, 2},
        {"data before format", wave_file("data" + wav_u32(8) + std::string(8, '\0') + stereo16),
         SoundFileStatus::bad_format, 44100.0f, 0},
        {"data chunk longer than the file", wave_file(stereo16 + "data" + wav_u32(4000) + std::string(8, '\0')),
         SoundFileStatus::bad_format, 44100.0f, 0},
        {"no data chunk", wave_file(stereo16), SoundFileStatus::bad_format, 44100.0f, 0},
        {"zero block align", wave_file("fmt " + wav_u32(16) + std::string(16, '\0') + "data" + wav_u32(0)),
         SoundFileStatus::bad_format, 44100.0f, 0},
        {"RIFF that is not WAVE", "RIFF" + wav_u32(4) + "AVI ", SoundFileStatus::bad_format, 44100.0f, 0},
        {"empty file", "", SoundFileStatus::bad_format, 44100.0f, 0},
        {"other format", "OggS and more", SoundFileStatus::ok, 22050.0f, 777},
    };
    test_support::TempHome home;
    for (const Case& c : cases) {
        const std::string path = home.write_file("sound.bin", c.bytes);
        // 22050 and 777 are the fallback values. They differ from the values in the valid WAVE
        // rows, so an answer taken from the fallback cannot pass for one read from a header.
        const platform::SoundFileInfo info = platform::read_sound_file_info(path, 22050.0f, 777);
        EXPECT_EQ(info.status, c.status) << c.name;
        // Frequency and length are compared for successful reads only; the numbers in the
        // bad_format rows just fill the fields.
        if (c.status == SoundFileStatus::ok) {
            EXPECT_EQ(info.frequency, c.frequency) << c.name;
            EXPECT_EQ(info.length_pcm, c.length_pcm) << c.name;
        }
    }
    EXPECT_EQ(platform::read_sound_file_info(home.path() + "/missing.wav", 1.0f, 1).status, SoundFileStatus::missing);
}

}  // namespace

}  // namespace zyn::platform
