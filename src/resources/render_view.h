#pragma once
// RenderView: one picture to draw. The resource manager pools them; the
// renderer fills in what a view holds (camera, targets, lights, batches).

class RenderView {
public:
    // Back to the state of a new view.
    void reset() { queued = false; }
    // Gives back what the view holds (pooled targets, linked view, batch meshes).
    void release_resources() {}

    bool queued = false;
};
