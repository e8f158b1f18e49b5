#include "app/music_player.h"

MusicPlayer& music_player()
{
    static MusicPlayer player;
    return player;
}

// No music table is loaded yet, so there is nothing to advance.
void MusicPlayer::update() {}
