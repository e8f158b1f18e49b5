#pragma once
// zyn_battle --pictures: pictures of a running battle through the OpenGL
// renderer. A camera stands over the field on the flank of the two armies'
// entry points and looks at the ground between them; the field is drawn
// once before the first agents spawn, then every K mission frames, each
// saved as <folder>/frame_NNNN.png with NNNN the mission's frame counter.
// With riders asked for, each of those pictures is followed by a close view
// of the first live rider of each team, from his horse's right side, as
// <folder>/rider_T_NNNN.png (T the team).

#include <cstdint>
#include <string>

#include "core/math/camera.h"
#include "picture_folder.h"

namespace zyn::mission {
class Mission;
}

namespace zyn::tools {

struct PictureOptions {
    std::string folder;   // made when missing
    int32_t every = 60;   // mission frames between pictures, from 1
    bool riders = false;  // close views of each team's first rider as well
};

class BattlePictures {
public:
    explicit BattlePictures(PictureOptions options) : m_options(std::move(options)) {}

    // Before Mission::start: once the field is built, the camera is placed
    // over it and the field drawn before the first agents spawn.
    void watch_start(mission::Mission& m);
    // After Mission::start: the start's picture is taken, the listener goes.
    void unwatch_start(mission::Mission& m);
    // Before each mission frame: the mission's camera is the pictures' one
    // (the agents' level of detail follows it).
    void before_frame(mission::Mission& m) const;
    // After each mission frame: a picture every K frames of the runner.
    void after_frame(mission::Mission& m, int32_t frame);
    // Draws the mission's scene now into the next picture file.
    void take_picture(mission::Mission& m);
    // The same into <folder>/<prefix>_NNNN.png, for a mission whose frame
    // counter does not run (a client's, which the server's events move).
    void take_numbered_picture(mission::Mission& m, const char* prefix, int32_t number);

    [[nodiscard]] int32_t pictures() const { return m_pictures; }
    [[nodiscard]] int32_t failures() const { return m_failures; }
    [[nodiscard]] const core::Camera& camera() const { return m_camera; }

private:
    void place_camera(const mission::Mission& m);
    // Draws the scene from `camera` into the named file of the folder, and
    // reports it; counted as a picture saved or failed.
    void save_picture(mission::Mission& m, core::Camera& camera, const char* name);
    // The close view of the team's first live rider, when it has one.
    void take_rider_picture(mission::Mission& m, int32_t team);

    PictureOptions m_options;
    core::Camera m_camera;
    bool m_placed = false;
    int32_t m_pictures = 0;
    int32_t m_failures = 0;
};

// Runs the started battle for `frames` mission frames of 1/60 s, taking
// the pictures; false when a picture could not be drawn or saved.
bool run_pictures(mission::Mission& m, BattlePictures& pictures, int32_t frames);

}  // namespace zyn::tools
