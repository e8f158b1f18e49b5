// The music: each track a short piece of a few parts (a melody, a bass line
// and what holds them together), written as note text and played by simple
// instruments. A part's text is a list of "<pitch>:<beats>", a chord joining
// pitches with '+' and a rest written "r": "D5:1.5 E5:.5 D3+A3:4 r:1".

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "sound_recipes.h"

namespace {

constexpr double kMusicPeak = 0.8;     // of full scale (the encoder may overshoot a little)
constexpr double kTailSeconds = 2.0;   // notes ring this long past a piece's last beat
constexpr double kMusicEndFade = 0.5;  // seconds: a piece that does not loop fades out over its last stretch
constexpr int kA4Midi = 69;
constexpr double kA4Hz = 440.0;

struct Note {
    double beat;   // start, in beats from the piece's start
    double beats;  // length
    double hz;
};

// One instrument plays one note: start and length in seconds.
using Instrument = void (*)(Samples& out, double start, double length, double hz, double amplitude);

struct PartText {
    const char* notes;
    Instrument instrument;
    double amplitude;
};

// The frequency of a pitch name such as "C4", "F#3" or "Bb2"; 0 when the name is not one.
double pitch_hz(const std::string& name)
{
    static const int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        return 0.0;
    int semitone = kSemitones[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#' || name[at] == 'b') {
        semitone += name[at] == '#' ? 1 : -1;
        ++at;
    }
    char* end = nullptr;
    const long octave = std::strtol(name.c_str() + at, &end, 10);
    if (end == name.c_str() + at || *end != '\0')
        return 0.0;
    const int midi = static_cast<int>((octave + 1) * 12) + semitone;
    return kA4Hz * std::pow(2.0, (midi - kA4Midi) / 12.0);
}

// The notes of a part; a word that is no note is a mistake in this file, so it stops the maker.
std::vector<Note> parse_part(const char* text)
{
    std::vector<Note> notes;
    std::istringstream words(text);
    double beat = 0.0;
    for (std::string word; words >> word;) {
        const size_t colon = word.find(':');
        const double beats = colon == std::string::npos ? 0.0 : std::atof(word.c_str() + colon + 1);
        if (beats <= 0.0) {
            std::fprintf(stderr, "music: \"%s\" has no length\n", word.c_str());
            std::exit(1);
        }
        const std::string pitches = word.substr(0, colon);
        if (pitches != "r") {
            std::istringstream chord(pitches);
            for (std::string pitch; std::getline(chord, pitch, '+');) {
                const double hz = pitch_hz(pitch);
                if (hz <= 0.0) {
                    std::fprintf(stderr, "music: \"%s\" is not a pitch\n", pitch.c_str());
                    std::exit(1);
                }
                notes.push_back({beat, beats, hz});
            }
        }
        beat += beats;
    }
    return notes;
}

// Renders the parts at a tempo; a piece that loops is exactly `beats` long
// with what rings past its end laid over its start, one that does not
// rings on and fades.
Samples render(double tempo_bpm, double beats, bool loops, std::initializer_list<PartText> parts)
{
    const double beat_seconds = 60.0 / tempo_bpm;
    const double length = beats * beat_seconds;
    Samples out = silence(length + kTailSeconds);
    for (const PartText& part : parts) {
        for (const Note& note : parse_part(part.notes))
            part.instrument(out, note.beat * beat_seconds, note.beats * beat_seconds, note.hz, part.amplitude);
    }
    if (loops) {
        fold_loop(out, length);
    } else {
        fade_out_tail(out, kMusicEndFade);
    }
    normalise(out, kMusicPeak);
    return out;
}

// A wooden flute: a nearly pure tone with breath in its attack and a slow vibrato.
void recorder(Samples& out, double start, double length, double hz, double amplitude)
{
    const FmVoice voice{.ratio = 1.0,
                        .index = 1.6,
                        .index_decay = 0.06,
                        .index_floor = 0.45,
                        .vibrato_depth = 0.004,
                        .vibrato_rate = 5.0,
                        .envelope = {.attack = 0.03, .decay = 0.3, .sustain = 0.75, .release = 0.08}};
    add_fm_note(out, start, length * 0.95, hz, hz, amplitude, voice);
}

void lute(Samples& out, double start, double length, double hz, double amplitude)
{
    add_pluck(out, start, length + 0.6, hz, amplitude, 0.05, 0.5, static_cast<uint32_t>(hz * 7.0 + start * 1000.0));
}

void bass(Samples& out, double start, double length, double hz, double amplitude)
{
    const FmVoice voice{.ratio = 1.0,
                        .index = 1.2,
                        .index_decay = 0.15,
                        .index_floor = 0.3,
                        .envelope = {.attack = 0.01, .decay = 0.5, .sustain = 0.4, .release = 0.1}};
    add_fm_note(out, start, length * 0.9, hz, hz, amplitude, voice);
}

// A drone held under the tune: soft octave-bright sines that swell in and out.
void drone(Samples& out, double start, double length, double hz, double amplitude)
{
    const FmVoice voice{.ratio = 2.0, .index = 0.3, .envelope = {.attack = 0.8, .decay = 0.0, .release = 0.8}};
    add_fm_note(out, start, length, hz, hz, amplitude, voice);
}

// A natural trumpet: the brightness follows the blow.
void brass(Samples& out, double start, double length, double hz, double amplitude)
{
    const FmVoice voice{.ratio = 1.0,
                        .index = 2.2,
                        .index_decay = 0.25,
                        .index_floor = 0.55,
                        .vibrato_depth = 0.003,
                        .vibrato_rate = 5.5,
                        .envelope = {.attack = 0.04, .decay = 0.4, .sustain = 0.7, .release = 0.1}};
    add_fm_note(out, start, length * 0.92, hz, hz, amplitude, voice);
}

// A kettle drum: a low skin whose pitch sinks, and the stick's knock.
void timpani(Samples& out, double start, double length, double hz, double amplitude)
{
    const FmVoice skin{.ratio = 1.5,
                       .index = 1.0,
                       .index_decay = 0.05,
                       .envelope = {.attack = 0.002, .decay = 0.35, .release = 0.05}};
    add_fm_note(out, start, std::max(length, 0.8), hz * 1.15, hz, amplitude, skin);
    const NoiseBurst stick{.length = 0.02,
                           .filter = FilterKind::low_pass,
                           .from_hz = 1200.0,
                           .to_hz = 1200.0,
                           .envelope = {.attack = 0.001, .decay = 0.015, .release = 0.005},
                           .seed = static_cast<uint32_t>(start * 1000.0) + 1};
    add_noise(out, start, amplitude * 0.5, stick);
}

// The main menu's theme, in D dorian: a flute over a bass and a drone; it loops.
Samples menu_theme()
{
    return render(84.0, 32.0, true,
                  {{"D5:1.5 E5:.5 F5:1 G5:1  A5:2 G5:1 F5:1  E5:1 D5:1 C5:1 E5:1  D5:3 r:1 "
                    "A4:1 C5:1 D5:1.5 E5:.5  F5:1 E5:1 D5:1 C5:1  D5:1 A4:1 C5:1 B4:1  D5:4",
                    recorder, 0.5},
                   {"D3:2 A2:2  D3:2 F3:2  C3:2 A2:2  D3:2 D3:2  F3:2 C3:2  B2:2 C3:2  D3:2 A2:2  D3:4", bass, 0.55},
                   {"D3+A3:8 F3+C4:4 C3+G3:4 D3+A3:8 C3+G3:4 D3+A3:4", drone, 0.12}});
}

// Travelling music in A minor, a lilting six-eight for a lute: beats are eighths.
Samples wandering()
{
    return render(300.0, 96.0, false,
                  {{"A4:2 C5:1 E5:2 D5:1  C5:2 B4:1 A4:3  G4:2 A4:1 B4:2 C5:1  D5:3 B4:3 "
                    "E5:2 D5:1 C5:2 B4:1  A4:2 B4:1 C5:3  B4:2 G4:1 E4:2 G4:1  A4:6 "
                    "E5:2 F5:1 G5:2 E5:1  F5:2 E5:1 D5:3  C5:2 D5:1 E5:2 C5:1  B4:3 G4:3 "
                    "A4:2 C5:1 E5:2 A5:1  G5:2 F5:1 E5:3  D5:2 C5:1 B4:2 G4:1  A4:6",
                    lute, 1.0},
                   {"A2:3 E3:3  A2:3 A2:3  G2:3 G2:3  G2:3 E2:3  C3:3 G2:3  F2:3 F2:3  E2:3 E2:3  A2:6 "
                    "C3:3 C3:3  D3:3 D3:3  A2:3 A2:3  E2:3 E2:3  A2:3 A2:3  C3:3 C3:3  G2:3 E2:3  A2:6",
                    bass, 0.3},
                   {"A2+E3:48 A2+E3:48", drone, 0.06}});
}

// The cue laid over the music after a victory: a fanfare in C with a bass and drums.
Samples victory_cue()
{
    return render(120.0, 18.0, false,
                  {{"G4:.5 G4:.5 G4:.5 C5:1.5 r:.5 G4:.5 C5:.5 E5:.5 G5:2 r:.5 "
                    "E5:.5 F5:.5 E5:.5 D5:.5 C5:.5 D5:1 E5:1 C5:6",
                    brass, 0.5},
                   {"r:12 E4+G4:6", brass, 0.25},
                   {"C3:3.5 G2:3.5 A2:1.5 F2:1.5 G2:2 C3:6", bass, 0.5},
                   {"C2:3.5 G1:3.5 r:4 C2:.25 C2:.25 C2:.25 C2:.25 C2:6", timpani, 0.6}});
}

}  // namespace

const std::vector<SoundRecipe>& music_recipes()
{
    static const std::vector<SoundRecipe> recipes = {
        {"menu_theme", menu_theme},
        {"wandering", wandering},
        {"victory_cue", victory_cue},
    };
    return recipes;
}
