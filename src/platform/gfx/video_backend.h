#pragma once
// Which window and graphics backend the program runs on: the SDL2 window
// with the OpenGL device when a display is present, else the OpenGL device
// on EGL without a window (pictures are drawn and can be saved, nothing is
// shown; the window is the headless one), else the headless device. The
// environment variable ZYN2_VIDEO=sdl|egl|headless overrides the choice
// (sdl and egl even where they cannot work: device creation then fails).

#include <memory>
#include <string>

namespace zyn::platform {

class Window;
class GraphicsBackend;

enum class VideoBackend : uint8_t { sdl, egl, headless };

struct VideoSetup {
    VideoBackend backend = VideoBackend::headless;
    std::unique_ptr<Window> window;
    std::unique_ptr<GraphicsBackend> graphics;
    std::string note;  // one line for the log: what was chosen and why
};

[[nodiscard]] VideoSetup create_video_setup();
[[nodiscard]] const char* video_backend_name(VideoBackend backend);

}  // namespace zyn::platform
