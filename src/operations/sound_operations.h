#pragma once
// What the sound and music operations keep between statements: the channel
// of the last sound they started, which a script reads back to stop it.

class SoundChannelIndex;

// -1 until a sound operation starts a sound, again after every module load,
// and once the sound it names has ended.
SoundChannelIndex& last_played_sound_channel();
