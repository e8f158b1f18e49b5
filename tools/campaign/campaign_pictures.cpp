/*
 * Runs a seeded campaign frame by frame and saves pictures of its world map at the start and at
 * regular campaign hours. run_campaign_pictures builds the map scene, then alternates between
 * advancing the campaign until its clock reaches the next picture hour and calling
 * take_map_pictures. That brings the scene up to date, has map_camera aim each view, and passes
 * scene and camera to take_map_picture, which writes the file. One PictureCounts goes through all
 * these calls and decides the result. The scene must be built before the first pictures, because
 * they are skipped without one.
 */
#include "campaign_pictures.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/world_map/world_map.h"
#include "campaign_run.h"
#include "core/math/camera.h"
#include "core/math/vec3.h"
#include "core/tasks/game_clock.h"
#include "core/text/engine_string.h"
#include "graphics/graphics_manager.h"
#include "resources/bodies/manifold.h"
#include "scene/rendering/scene_picture.h"
#include "scene/scene.h"

namespace zyn::tools {

namespace {

constexpr int32_t kPictureHours = 6;
constexpr int32_t kPicturePng = 1;
constexpr float kMapFieldOfView = 1.0471976f;  // 60 degrees across the width
constexpr float kMapNear = 0.5f;
constexpr float kMapFar = 20000.0f;
// The overview stands south of the map's middle, as high as the map is
// deep, and looks at the middle; the close view stands 12 units south of
// the main party and 10 above it.
constexpr float kOverviewBack = 0.75f;
// Both factors multiply the map's larger side. For a map 200 by 100 the eye stands 150 south of
// the middle and 140 up, about 205 away, where a 60 degree view is about 237 wide.
constexpr float kOverviewHeight = 0.7f;
constexpr float kCloseBack = 12.0f;
constexpr float kCloseHeight = 10.0f;
// At 1/60 s a frame this is ten seconds of frame time.
constexpr int32_t kStillFrames = 600;

// Builds the camera's axes from the line of sight and the world's z axis. The line of sight must
// not be vertical: its cross product with z would be zero and give no side axis. Both views keep
// the eye south of the target, which avoids that.
core::Camera map_camera(const core::Vec3& eye, const core::Vec3& target)
{
    core::Camera camera;
    const core::Vec3 look = (target - eye).normalized();
    const core::Vec3 side = look.cross(core::Vec3{0.0f, 0.0f, 1.0f}).normalized();
    const core::Vec3 up = side.cross(look);
    camera.frame.set_identity();
    camera.frame.s = core::Vec4{side.x, side.y, side.z, 0.0f};
    camera.frame.f = core::Vec4{up.x, up.y, up.z, 0.0f};
    // The third axis points backwards, so the camera looks along its negative.
    camera.frame.u = core::Vec4{-look.x, -look.y, -look.z, 0.0f};
    camera.frame.origin = core::Vec4{eye.x, eye.y, eye.z, 1.0f};
    const platform::SurfaceDesc& screen = graphics::graphics_manager().back_buffer_desc;
    // Height over width, so 1600x900 gives 0.5625. The fixed 0.75 avoids a division by zero when
    // the back buffer has no width.
    const float ratio = screen.width > 0 ? static_cast<float>(screen.height) / static_cast<float>(screen.width) : 0.75f;
    camera.set_perspective(kMapFieldOfView, ratio, kMapNear, kMapFar);
    return camera;
}

struct PictureCounts {
    int32_t saved = 0;
    int32_t failed = 0;
};

void take_map_picture(scene::Scene& scene, const core::Camera& camera, const std::string& folder, int32_t hour,
                      const char* view, PictureCounts& counts)
{
    scene.camera_position = camera.frame.origin;
    // The longest name, with a ten-digit hour and "main_party", has 34 characters, so 64 bytes
    // hold it.
    char name[64];
    std::snprintf(name, sizeof name, "map_hour_%02d_%s.png", hour, view);
    const std::string path = (std::filesystem::path(folder) / name).string();
    const bool saved = scene::save_scene_picture(scene, camera, core::EngineString(path.c_str()), kPicturePng);
    const platform::SurfaceDesc& screen = graphics::graphics_manager().back_buffer_desc;
    std::printf("Picture %s: %ux%u, %d entities%s\n", path.c_str(), screen.width, screen.height,
                static_cast<int32_t>(scene.entities.size()), saved ? "" : "; not saved");
    // The conditional picks the counter itself, so each attempt raises exactly one of the two.
    ++(saved ? counts.saved : counts.failed);
}

void take_map_pictures(campaign::Game& game, const std::string& folder, int32_t hour, PictureCounts& counts)
{
    scene::Scene* scene = campaign::map_scene();
    resources::Manifold* mesh = campaign::map_mesh();
    // Returning here raises neither counter. A run that never finds a scene therefore ends with
    // nothing saved and returns false.
    if (scene == nullptr || mesh == nullptr)
        return;
    // The labels show what the parties are now, as the map step leaves them.
    campaign::PartyTable& parties = game.parties;
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id))
        parties.find_party(id)->update_label();
    // Updated once before both views, after the labels are set, so that the two pictures show the
    // same moment.
    scene->update(kCampaignFrameSeconds);
    const float mid_x = 0.5f * (mesh->min.x + mesh->max.x);
    const float mid_y = 0.5f * (mesh->min.y + mesh->max.y);
    const float depth = std::max(mesh->max.y - mesh->min.y, mesh->max.x - mesh->min.x);
    take_map_picture(*scene,
                     map_camera(core::Vec3{mid_x, mid_y - kOverviewBack * depth, kOverviewHeight * depth},
                                core::Vec3{mid_x, mid_y, 0.0f}),
                     folder, hour, "overview", counts);
    if (const campaign::Party* main = game.get_main_party()) {
        const core::Vec3 at = main->get_position();
        take_map_picture(*scene, map_camera(core::Vec3{at.x, at.y - kCloseBack, at.z + kCloseHeight}, at), folder, hour,
                         "main_party", counts);
    }
}

}  // namespace

bool run_campaign_pictures(const CampaignPictureOptions& options)
{
    campaign::Game* game = start_seeded_campaign(options.seed);
    if (game == nullptr)
        return false;
    game->build_map_scene();
    game->map_speed_mode = campaign::kMapSpeedAlways;
    PictureCounts counts;
    take_map_pictures(*game, options.folder, 0, counts);
    const uint64_t start = core::clock_ticks[core::kCampaignClock];
    int32_t still = 0;
    for (int32_t hour = kPictureHours; hour <= options.hours; hour += kPictureHours) {
        // Each end is reckoned from the start, not from the previous picture, so the part of a
        // frame by which one stop overshoots does not add up. With 20 hours asked for, pictures
        // come at 0, 6, 12 and 18, and the run stops at 18.
        const uint64_t end = start + static_cast<uint64_t>(hour) * static_cast<uint64_t>(core::kClockTicksPerUnit);
        while (core::clock_ticks[core::kCampaignClock] < end) {
            const uint64_t before = core::clock_ticks[core::kCampaignClock];
            game->advance_campaign(kCampaignFrameSeconds);
            still = core::clock_ticks[core::kCampaignClock] == before ? still + 1 : 0;
            if (still >= kStillFrames) {
                std::fprintf(stderr, "zyn_campaign: the campaign clock stood still for %d frames\n", still);
                return false;
            }
        }
        take_map_pictures(*game, options.folder, hour, counts);
    }
    std::printf("Pictures: %d saved, %d failed\n", counts.saved, counts.failed);
    return counts.failed == 0 && counts.saved > 0;
}

}  // namespace zyn::tools
