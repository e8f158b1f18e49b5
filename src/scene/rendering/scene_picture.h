#pragma once
// A picture of a scene drawn at once, outside the frame's queue of views:
// the scene fills a view from the camera over the whole back buffer, the
// renderer draws it (after the water's mirror view, when water shows), and
// the back buffer is saved as an image file the way the screenshot key
// saves it. The battle runner draws its pictures of a mission so.

#include <cstdint>

namespace zyn::core {
class EngineString;
struct Camera;
}  // namespace zyn::core

namespace zyn::scene {

class Scene;

// Draws the scene seen by the camera (its frame and extents; the viewport is
// the whole back buffer) and saves the picture to `path` in the screenshot
// format `format` (0 JPEG, 1 PNG, 2 BMP, 3 TGA). The frame's queued views
// are dropped first (the picture is drawn in the middle of building a
// frame, and that frame then shows nothing). False, with a warning, when
// there is no device, the renderer could not draw, or the file could not be
// written whole.
[[nodiscard]] bool save_scene_picture(Scene& scene, const core::Camera& camera, const core::EngineString& path,
                                      int32_t format);

}  // namespace zyn::scene
