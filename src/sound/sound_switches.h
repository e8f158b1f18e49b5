#pragma once
// [Sound] bSound and bMusic as the program entry read them at start-up: the
// sound system, the music player and module loading follow these copies, so
// a change of the settings during the run takes effect at the next start.

namespace zyn::sound {

struct SoundSwitches {
    bool sound = false;
    bool music = false;
};

SoundSwitches& sound_switches();

}  // namespace zyn::sound
