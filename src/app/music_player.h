#pragma once
// The music player: tracks by situation and culture, fades and cues.

class TextFileReader;

class MusicPlayer {
public:
    void update();  // once a frame while sound was enabled at start-up
    // Replaces the track table from an open music.txt.
    void read_music(TextFileReader& reader);
};

MusicPlayer& music_player();
