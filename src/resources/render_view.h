#pragma once
// RenderView: one picture to draw. The resource manager pools them; game
// code fills one (meshes submit themselves into it) and the renderer draws
// it. This holds what submission fills: the batch list, the lights, the
// per-material batch meshes of small dynamic meshes, and the view's masks
// and flags. Targets, camera and the frame's copy into a renderer slot are
// the renderer's.

#include <cstdint>
#include <memory>
#include <vector>

class Material;
class Mesh;
class Scene;
struct Light;
struct MeshBatch;
struct Position;

// View flag word bits.
constexpr uint32_t kViewKeepBatchOrder = 0x1;
constexpr uint32_t kViewClearColor = 0x100;
constexpr uint32_t kViewClearDepth = 0x200;
constexpr uint32_t kViewQueueLast = 0x1000;
constexpr uint32_t kViewPrepareMaterials = 0x8000;  // prepares materials even while textures still load

class RenderView {
public:
    RenderView();
    ~RenderView();
    RenderView(const RenderView&) = delete;
    RenderView& operator=(const RenderView&) = delete;

    // Back to the state of a new view (the batch meshes emptied).
    void reset();
    // Gives back what the view holds (its per-material batch meshes).
    void release_resources();
    // Empties the per-material batch meshes for the next frame.
    void reset_queues();
    // A view of a whole scene: it takes small meshes into per-material
    // batches, draws the meshes' particle systems and lights them with the
    // meshes' lights. Views of point-lit scenes are such views.
    [[nodiscard]] bool is_full_scene() const { return dynamic_lights; }
    // Appends the mesh, placed at `frame`, to the batch mesh of its material
    // when that holds at most [Graphics] iMaxNumBatchedMeshVertices vertices
    // (before adding); false when it does not take it.
    bool can_batch_mesh(const Mesh& mesh, const Position& frame);
    Mesh* get_material_batch_mesh(Material* material);

    uint32_t flags = 0;
    uint32_t visibility_mask = 1;
    bool dynamic_lights = false;
    bool queued = false;
    uint8_t antialias = 0;   // multisample antialiasing; particles are drawn only in such views
    Scene* scene = nullptr;  // the scene the view shows, or null
    std::vector<Light*> lights;         // the first is the sun
    std::vector<MeshBatch*> batches;    // the renderer's records, for this frame
    std::vector<std::unique_ptr<Mesh>> material_batch_meshes;
    const RenderView* source = nullptr; // set only in a renderer slot: the queued view
};
