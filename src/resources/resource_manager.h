#pragma once
// ResourceManager: the one owner of every named resource (meshes, textures,
// shaders, materials, collision bodies, skeletons, skeleton animations,
// physics materials, technique records), of the render-target textures and
// materials made at run time, of the meta meshes, of the pool of render
// views and of the on-demand texture requests. Everything else finds
// resources here by name; the get lookups never fail hard: a missing name is
// reported once and replaced by a default.
//
// Files: resource_manager.cpp (lists, lookups, defaults), resource_file.cpp
// (resource files and filing), resource_blacklist.cpp (blacklist, core
// resources), resource_binding.cpp (binding meshes and materials, colours,
// the sorted mesh index), texture_steps.cpp (texture loading and the device
// hooks), on_demand_textures.cpp, render_target_textures.cpp, meta_mesh.cpp (meta meshes by name,
// meshes by base name), shader_selection.cpp (suitable
// shaders, technique records, material shaders, dynamic and render-target
// materials), resource_usage_report.cpp, render_view_pool.cpp.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/text/engine_string.h"
#include "platform/gfx/gfx_types.h"
#include "platform/threads/threads.h"
#include "resources/resource.h"

namespace zyn::resources {

class BodyResource;
class Material;
class Mesh;
class MetaMesh;
class PhysicsMaterial;
class RenderView;
class ResourceFileReader;
class Shader;
class Skeleton;
class SkeletonAnim;
class TechniqueRecord;
class Texture;
enum class TextureKind : uint32_t;

// The cached defaults, in slot order.
enum class DefaultSlot : int32_t {
    shader,                 // "def_shader"
    material,               // "default"
    ui_font,                // "ui_font"
    ui_font_outline,        // "ui_font_outline"
    ui_font_background,     // "ui_font_background"
    matte,                  // "matte"
    shadow_default,         // "shadow_default"
    texture,                // "cursor"
    mesh,                   // "track"
    battle_track,           // "battle_track"
    troop_label_banner,     // "troop_label_banner"
    troop_label_banner_hl,  // "troop_label_banner_hl"
    count,
};
constexpr int32_t kDefaultSlotCount = static_cast<int32_t>(DefaultSlot::count);
// The slots release_default_pool_textures clears: the shader, materials and texture.
constexpr int32_t kDeviceDefaultSlots = static_cast<int32_t>(DefaultSlot::texture) + 1;

// One queued full-resolution load of an on-demand texture.
struct OnDemandRequest {
    int32_t read = 0;           // 1 when the file was read
    std::vector<uint8_t> data;  // the whole file
    Texture* texture = nullptr;

    // Reads the texture's file whole; a failure leaves the data empty and
    // `read` 0 (warned once per file).
    void read_file();
    // Makes the texture's full version from the data (on the device, any
    // thread); false when it could not (warned once per file).
    [[nodiscard]] bool create_texture();
};

class ResourceManager {
public:
    static constexpr int32_t kMaterialSortIds = 512;
    static constexpr int32_t kShaderSortIds = 128;
    static constexpr int32_t kFreeRenderViews = 10;
    static constexpr int32_t kRecreatedMaterialTargets = 20;

    ResourceManager();
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Lookups by exact name (find: null when absent) and with fallback (get).
    [[nodiscard]] Mesh* find_mesh(const core::EngineString& name) const;
    Mesh* get_mesh(const core::EngineString& name);
    [[nodiscard]] Material* find_material(const core::EngineString& name) const;
    Material* get_material(const core::EngineString& name);
    // Tries name + ".dds", the name, name + ".jpg", name + ".tga".
    [[nodiscard]] Texture* find_texture(const core::EngineString& name) const;
    Texture* get_texture(const core::EngineString& name);
    [[nodiscard]] Shader* find_shader(const core::EngineString& name) const;
    Shader* get_shader(const core::EngineString& name);
    [[nodiscard]] BodyResource* find_body_resource(const core::EngineString& name) const;
    [[nodiscard]] Skeleton* find_skeleton(const core::EngineString& name) const;
    [[nodiscard]] SkeletonAnim* find_skeleton_anim(const core::EngineString& name) const;
    [[nodiscard]] PhysicsMaterial* find_physics_material(const core::EngineString& name) const;
    PhysicsMaterial* get_default_physics_material();
    [[nodiscard]] TechniqueRecord* find_technique_record(const core::EngineString& name) const;
    // The resource meshes named base or base.<suffix>, but not base.lod
    // (meta_mesh.cpp); a name under 2 characters finds none, with a warning.
    std::vector<Mesh*> find_meshes_with_base_name(const core::EngineString& base);

    // Cached defaults (each looked up once with its get lookup, so it may
    // hold a fallback; a missing one is looked up again once its kind's list
    // holds something).
    Shader* get_default_shader();
    Material* get_default_material();
    Material* get_ui_font_material();
    Material* get_ui_font_outline_material();
    Material* get_ui_font_background_material();
    Material* get_matte_material();
    Material* get_shadow_default_material();
    Texture* get_default_texture();
    Mesh* get_default_mesh();
    Mesh* get_battle_track_mesh();
    Mesh* get_troop_label_banner_mesh();
    Mesh* get_troop_label_banner_hl_mesh();

    // Loading and finishing.
    void load_resource_blacklist();
    void load_core_resources();
    // The module's "Resource\" folder or "CommonRes\" (see resource_file.cpp).
    bool load_resource_file(const core::EngineString& name, bool shared, bool module_first);
    // Parses a resource file held in memory; false with the reason (a damaged
    // file or a record that breaks its rules) in `error`, which the file
    // loaders turn into the fatal error.
    bool read_resource_file(const uint8_t* data, size_t size, const core::EngineString& path,
                            core::EngineString& error);
    void add_resource(std::unique_ptr<Resource> resource, const core::EngineString& path);
    void bind_mesh_materials();
    void bind_material_textures();
    void convert_vertex_colors_to_linear();
    void sort_meshes();

    // Textures (texture_steps.cpp, render_target_textures.cpp).
    void load_textures();
    void load_texture_step(int32_t index);
    [[nodiscard]] int32_t texture_count() const { return static_cast<int32_t>(textures.size()); }
    void release_default_pool_textures(bool also_unmanaged);
    void recreate_render_target_textures();
    void release_all_textures();
    int32_t prune_render_target_textures(bool delete_all);
    void release_textures_by_filter(bool quality, bool hdr, bool language);
    Texture* acquire_render_target_texture(uint32_t width, uint32_t height, platform::PixelFormat format,
                                           TextureKind kind, uint32_t auto_mipmaps, uint32_t multisample);
    // On-demand textures (on_demand_textures.cpp). Start: the switch from
    // [Graphics] bOnDemandTextures and, when on, the loader and creator
    // threads. Stop: both threads leave their loops and are joined (before
    // anything they use goes away); the manager's destructor stops them too.
    void start_texture_threads();
    void stop_texture_threads();
    // A texture's full version is wanted (state 1); false when it was asked for already.
    bool queue_ondemand_request(Texture* texture);
    // The threads' steps: the newest waiting request is read, the newest
    // read one created (after waiting up to `wait_ms` for the frame-drawn
    // event). False when there was nothing to do.
    bool texture_loader_step();
    bool texture_creator_step(uint32_t wait_ms);
    // Releases the full versions unused for longer than the timeout, at most
    // once per check period (see the .cpp). `frame_time` in seconds, `now`
    // in application-clock ticks; the first form reads the application clock.
    void evict_ondemand_textures();
    void evict_ondemand_textures(float frame_time, uint64_t now);
    // Reads and creates every waiting request on the calling thread.
    void flush_ondemand_textures();
    // Drops every waiting request (their textures stay in state 1).
    void cancel_ondemand_textures();
    // The console's "flush_ondemand": lets go of every full version.
    void release_ondemand_full_textures();
    // Around a drawn frame: full versions are created only in between.
    void ondemand_frame_started();
    void ondemand_frame_drawn();

    // Shaders and materials (shader_selection.cpp).
    struct ShaderChoice {
        Shader* shader = nullptr;
        int32_t depth = 0;
    };
    ShaderChoice find_suitable_shader(const core::EngineString& name);
    void create_technique_records();
    void resolve_shader_techniques();
    void invalidate_techniques();
    void resolve_material_shaders();
    void resolve_all_material_shaders();
    Material* get_dynamic_material(const core::EngineString& name, const core::EngineString& shader_name,
                                   uint32_t flag_word);
    Material* acquire_render_target_material(uint32_t width, uint32_t height, platform::PixelFormat format,
                                             uint32_t auto_mipmaps);
    void report_skinning_mismatches();

    // Render views (render_view_pool.cpp).
    RenderView* acquire_render_view();
    void release_render_view(RenderView* view);  // handed back to be recycled after the frame
    void recycle_render_views();
    void free_render_views();

    void dump_resource_usage();

    // The lists, in the order the files filed them.
    std::vector<core::EngineString> resource_files;
    std::vector<std::unique_ptr<MetaMesh>> meta_meshes;  // made by name (get_meta_mesh)
    int32_t material_counter = 0;
    int32_t shader_counter = 0;
    std::vector<Mesh*> meshes;
    std::vector<Mesh*> sorted_meshes;
    std::array<int32_t, 256> mesh_buckets{};
    bool meshes_sorted = false;
    std::vector<Texture*> textures;
    std::vector<Texture*> render_target_textures;
    std::vector<Shader*> shaders;
    std::vector<Material*> render_target_materials;
    std::vector<Material*> materials;
    std::vector<TechniqueRecord*> techniques;
    std::vector<BodyResource*> bodies;
    std::vector<Skeleton*> skeletons;
    std::vector<SkeletonAnim*> skeleton_anims;
    std::vector<PhysicsMaterial*> physics_materials;
    PhysicsMaterial* default_physics_material = nullptr;
    std::unordered_map<int32_t, std::vector<core::EngineString>> blacklist;  // by resource type id
    std::array<Resource*, kDefaultSlotCount> defaults{};
    std::array<bool, kDefaultSlotCount> missing_default_warned{};  // looked up once while its list was empty

    // On-demand textures. Lock order: request_lock, read_lock, loaded_lock.
    bool ondemand_enabled = false;
    platform::CriticalSection request_lock;                           // ondemand_requests
    platform::CriticalSection read_lock;                              // ondemand_read
    platform::CriticalSection loaded_lock;                            // ondemand_loaded, and the full versions
    std::vector<std::unique_ptr<OnDemandRequest>> ondemand_requests;  // waiting to be read
    std::vector<std::unique_ptr<OnDemandRequest>> ondemand_read;      // read, waiting to be created
    std::vector<Texture*> ondemand_loaded;                            // full version present
    std::atomic<int32_t> ondemand_pending{0};                         // requests not yet created
    platform::Event frame_drawn_event{true, true};                    // manual reset; set between frames

    std::mutex view_pool_lock;
    std::vector<RenderView*> free_views;
    std::vector<RenderView*> views_to_recycle;

private:
    void run_texture_loader();
    void run_texture_creator();
    std::unique_ptr<OnDemandRequest> take_newest(platform::CriticalSection& lock,
                                                 std::vector<std::unique_ptr<OnDemandRequest>>& queue);
    void add_loaded_texture(Texture* texture, platform::TextureId full);
    std::atomic<bool> m_texture_threads_running{false};
    platform::Thread m_loader_thread;
    platform::Thread m_creator_thread;
    float m_ondemand_check_time = 0.0f;  // seconds since the last eviction check

    // add_resource's steps; false with the message for a record that must stop the program.
    bool file_resource(std::unique_ptr<Resource> resource, const core::EngineString& path, core::EngineString& error);
    ShaderChoice find_suitable_shader_along(const core::EngineString& name, std::vector<const Shader*>& path);
    // The slot's resource, looked up by `get` the first time. The lookup
    // falls back along `list` and finds nothing only while the list is
    // empty: until the list holds something, a missing default is not looked
    // up (and warned about) again, so asking for it every frame costs nothing.
    template <class T>
    T* cached_default(DefaultSlot slot, T* (ResourceManager::*get)(const core::EngineString&), const char* name,
                      const std::vector<T*>& list);
    void destroy_all();
};

// Vertex colours of a mesh that owns its geometry, once, to linear space:
// red, green and blue min(255, trunc((c / 255)^2.2 × 256)), alpha
// min(255, trunc(a / 255 × 256)).
void convert_mesh_colors_to_linear(Mesh& mesh);

// The one manager, built before the program's entry runs.
ResourceManager& resource_manager();
// Tests put a manager of their own in its place (null: the program's again).
void replace_resource_manager(ResourceManager* replacement);

}  // namespace zyn::resources
