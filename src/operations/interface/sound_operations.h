#pragma once
// What the sound and music operations keep between statements: the channel
// of the last sound they started, which a script reads back to stop it.

namespace zyn::sound {
class SoundChannelIndex;
}

namespace zyn::operations {

// -1 until a sound operation starts a sound, again after every module load,
// and once the sound it names has ended.
sound::SoundChannelIndex& last_played_sound_channel();

}  // namespace zyn::operations
