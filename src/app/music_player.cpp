#include "app/music_player.h"

MusicPlayer& music_player()
{
    static MusicPlayer player;
    return player;
}

// No music table is loaded yet, so there is nothing to advance.
void MusicPlayer::update() {}

// The track table is not built yet: music.txt is opened by the caller and
// nothing is read from it.
void MusicPlayer::read_music(TextFileReader& reader) { (void)reader; }
