#pragma once
// The sound system: samples, channels and the 3D listener over the audio layer.

class SoundSystem {
public:
    void start();    // after "Initializing sound..."
    void close();    // closes the audio system at shutdown
    void release();  // releases the audio system at shutdown
    [[nodiscard]] bool is_running() const { return m_running; }

private:
    bool m_running = false;
};

SoundSystem& sound_system();
