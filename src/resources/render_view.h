#pragma once
// RenderView: one picture to draw. The resource manager pools them; the
// renderer fills in what a view holds (camera, targets, lights, batches).

#include <cstdint>

class Scene;

class RenderView {
public:
    // Back to the state of a new view.
    void reset()
    {
        queued = false;
        antialias = 0;
        scene = nullptr;
    }
    // Gives back what the view holds (pooled targets, linked view, batch meshes).
    void release_resources() {}

    bool queued = false;
    uint8_t antialias = 0;    // multisample antialiasing for this view; particles draw only in such views
    Scene* scene = nullptr;   // the scene this view shows, or null
};
