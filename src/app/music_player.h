#pragma once
// The music player: tracks by situation and culture, fades and cues.

class MusicPlayer {
public:
    void update();  // once a frame while sound was enabled at start-up
};

MusicPlayer& music_player();
