#include "app/sound_system.h"

SoundSystem& sound_system()
{
    static SoundSystem system;
    return system;
}

// No audio layer exists yet: the system records that it was started and
// stopped, and plays nothing.
void SoundSystem::start() { m_running = true; }
void SoundSystem::close() { m_running = false; }
void SoundSystem::release() { m_running = false; }
