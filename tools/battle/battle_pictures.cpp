// The pictures run of the battle runner. The camera is placed once, from
// where the template's groups form up (their entry points, dropped to the
// ground), so that every picture of the run, the empty field's included,
// shows the same ground: the armies walk into and across a fixed view.

#include "battle_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/math/light.h"
#include "core/math/vec3.h"
#include "core/text/engine_string.h"
#include "graphics/graphics_manager.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/missiles/missile.h"
#include "mission/start/mission_start_steps.h"
#include "scene/rendering/scene_picture.h"
#include "scene/scene.h"
#include "script/records/mission_template.h"

namespace zyn::tools {

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int32_t kPngFormat = 1;           // the screenshot formats' PNG
constexpr float kFieldOfView = 1.0471976f;  // 60 degrees across the width
constexpr float kNear = 0.5f;
constexpr float kFar = 1250.0f;
constexpr float kMinSpan = 20.0f;         // metres between the armies the view is framed for, at least
constexpr float kBehindDistance = 0.35f;  // of the span: how far behind the first army the camera stands
constexpr float kFlankDistance = 0.25f;   // of the span: how far out on its flank
constexpr float kCameraHeight = 0.2f;     // of the span, above the ground under the camera
constexpr float kLookHeight = 1.0f;       // metres above the ground the camera looks at
constexpr float kGroundProbeHeight = 1000.0f;
constexpr int32_t kTeams = 2;
constexpr float kFigureHeight = 1.9f;  // metres: the top of a man's cap above his feet
// Metres: a rider's raised blade (or his horse's raised head) above the
// hooves, the rider seated in the saddle.
constexpr float kHorseHeight = 3.8f;
constexpr float kHorseReach = 1.6f;  // metres: a horse's nose ahead of (its tail behind) its origin
constexpr float kLowestSun = 0.05f;  // a sun lower than this (the sine of its height) casts no shadow counted
// The close view of a rider: this far out on his horse's right, this far
// ahead, the eye this high above the horse's hooves, looking at this height.
constexpr float kRiderViewSide = 4.5f;
constexpr float kRiderViewAhead = 1.5f;
constexpr float kRiderViewHeight = 2.2f;
constexpr float kRiderLookHeight = 1.4f;

// A group's team from its spawn flags (bits 12-14 hold the team plus one).
int32_t group_team(const script::MissionTemplateGroup& group)
{
    return static_cast<int32_t>((group.spawn_flags >> 12) & 7u) - 1;
}

// Where a world point falls in a picture of width x height pixels (from the
// top left); false behind the camera.
bool project(const core::Camera& camera, const core::Vec3& point, float width, float height, float& x, float& y)
{
    const core::Vec3 v = camera.world_to_view(point);
    if (v.z > -camera.near)
        return false;
    const float sx = v.x * camera.near / -v.z;
    const float sy = v.y * camera.near / -v.z;
    x = (sx - camera.left) / (camera.right - camera.left) * width;
    y = (camera.top - sy) / (camera.top - camera.bottom) * height;
    return true;
}

// The rectangle of the picture that holds every live agent in view, from
// its feet to the top of its head (a horse's, or its rider's weapon), and
// the shadows the sun casts of those tops on the ground; false when none
// is in view.
bool agents_in_view(const mission::Mission& m, const core::Camera& camera, float width, float height, float (&box)[4])
{
    const core::Light* sun = m.scene ? m.scene->find_sun_light() : nullptr;
    // The sun's direction points at the sun: a top h above the ground casts
    // its shadow h / z of the way the other way.
    const core::Vec3 to_sun = sun ? sun->direction.to_vec3() : core::Vec3{};
    const core::Vec3 light = core::Vec3{} - to_sun;
    const float shadow_reach = to_sun.z > kLowestSun ? 1.0f / to_sun.z : 0.0f;
    bool any = false;
    auto add = [&](const core::Vec3& point) {
        float x = 0.0f;
        float y = 0.0f;
        if (!project(camera, point, width, height, x, y) || x < 0.0f || y < 0.0f || x >= width || y >= height)
            return;
        box[0] = any ? std::min(box[0], x) : x;
        box[1] = any ? std::min(box[1], y) : y;
        box[2] = any ? std::max(box[2], x) : x;
        box[3] = any ? std::max(box[3], y) : y;
        any = true;
    };
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const mission::Agent& agent = m.get_agent(id);
        // Where its figure is drawn (the spawn leaves the position on z 0
        // until the first frame puts it on the ground).
        const core::Vec3 p = agent.entity ? agent.render_frame.origin.to_vec3() : agent.position.to_vec3();
        // A man stands on his origin; a horse reaches from its tail to its head,
        // and as high as its rider's raised weapon.
        const bool on_horseback = !agent.is_human() || agent.has_mount();
        const core::Vec3 ahead = core::Vec3{-std::sin(agent.facing_yaw), std::cos(agent.facing_yaw), 0.0f} *
                                 (on_horseback ? kHorseReach : 0.0f);
        const float top = on_horseback ? kHorseHeight : kFigureHeight;
        for (const core::Vec3& foot : {p, p + ahead, p - ahead}) {
            add(foot);
            add(foot + core::Vec3{0.0f, 0.0f, top});
            add(foot + light * (top * shadow_reach));
        }
    }
    return any;
}

// Where the flying missiles in view fall in the picture, as " (x, y)" each,
// so that a look at the picture can find them; empty when none is in view.
std::string missiles_in_view(const mission::Mission& m, const core::Camera& camera, float width, float height)
{
    std::string places;
    for (int32_t id = m.missile_pool.first_live_index(); id < m.missile_pool.count_in_use();
         m.missile_pool.next_live_index(id)) {
        const mission::Missile& missile = m.missile_pool.get(id);
        if (missile.state != mission::kMissileFlying)
            continue;
        float x = 0.0f;
        float y = 0.0f;
        if (!project(camera, missile.position.to_vec3(), width, height, x, y) || x < 0.0f || y < 0.0f || x >= width ||
            y >= height)
            continue;
        char place[32];
        std::snprintf(place, sizeof place, " (%d, %d)", static_cast<int>(x), static_cast<int>(y));
        places += place;
    }
    return places;
}

// The camera at `eye` looking at `target`, upright: it looks along -u, with
// s to the right of the picture and f up.
void look_from(core::Camera& camera, const core::Vec3& eye, const core::Vec3& target)
{
    const core::Vec3 look = (target - eye).normalized();
    const core::Vec3 side = look.cross(core::Vec3{0.0f, 0.0f, 1.0f}).normalized();
    const core::Vec3 up = side.cross(look);
    camera.frame.set_identity();
    camera.frame.s = core::Vec4{side.x, side.y, side.z, 0.0f};
    camera.frame.f = core::Vec4{up.x, up.y, up.z, 0.0f};
    camera.frame.u = core::Vec4{-look.x, -look.y, -look.z, 0.0f};
    camera.frame.origin = core::Vec4{eye.x, eye.y, eye.z, 1.0f};
}

// The first live rider of a team on a live horse; -1 when it has none.
int32_t find_team_rider(const mission::Mission& m, int32_t team)
{
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const mission::Agent& agent = m.get_agent(id);
        if (agent.is_human() && agent.is_alive() && agent.team == team && agent.has_mount() &&
            agent.get_mount().is_alive())
            return id;
    }
    return -1;
}

float ground_height(const mission::Mission& m, float x, float y)
{
    const float h = m.scene ? m.scene->ground_height_below(core::Vec3{x, y, kGroundProbeHeight}) : 0.0f;
    return h < kGroundProbeHeight ? h : 0.0f;
}

}  // namespace

void BattlePictures::place_camera(const mission::Mission& m)
{
    // Where each side forms up: the mean of its groups' entry points.
    core::Vec3 sum[kTeams];
    int32_t count[kTeams] = {0, 0};
    for (const script::MissionTemplateGroup& group : m.get_template().groups) {
        const int32_t team = group_team(group);
        if (team < 0 || team >= kTeams || group.entry_point < 0 ||
            group.entry_point >= static_cast<int32_t>(m.entry_points.size()))
            continue;
        sum[team] = sum[team] + m.entry_points[static_cast<size_t>(group.entry_point)].placed_frame.origin.to_vec3();
        ++count[team];
    }
    const core::Vec3 centre{0.5f * (m.inner_bounds[0] + m.inner_bounds[2]),
                            0.5f * (m.inner_bounds[1] + m.inner_bounds[3]), 0.0f};
    const core::Vec3 a = count[0] > 0 ? sum[0] * (1.0f / static_cast<float>(count[0])) : centre;
    const core::Vec3 b = count[1] > 0 ? sum[1] * (1.0f / static_cast<float>(count[1])) : centre;
    core::Vec3 across{b.x - a.x, b.y - a.y, 0.0f};
    const float gap = across.length();
    across = gap > 0.01f ? across * (1.0f / gap) : core::Vec3{0.0f, 1.0f, 0.0f};
    const float span = std::max(gap, kMinSpan);
    // Behind the first army and out on its flank, looking at the ground
    // between the armies: the first army near, the second across the field.
    // Of the two flanks, the one that puts the sun behind the camera, so
    // that the sides of the figures it sees are lit.
    core::Vec3 flank{-across.y, across.x, 0.0f};
    const core::Light* sun = m.scene ? m.scene->find_sun_light() : nullptr;
    if (sun && flank.x * sun->direction.x + flank.y * sun->direction.y > 0.0f)
        flank = flank * -1.0f;
    core::Vec3 target{0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.0f};
    target.z = ground_height(m, target.x, target.y) + kLookHeight;
    core::Vec3 eye = a + flank * (span * kFlankDistance) - across * (span * kBehindDistance);
    eye.z = ground_height(m, eye.x, eye.y) + span * kCameraHeight;

    look_from(m_camera, eye, target);
    m_placed = true;
}

void BattlePictures::watch_start(mission::Mission& m)
{
    m.start_listener = [this, &m](mission::MissionStartStep step) {
        if (step != mission::MissionStartStep::spawn_groups)
            return;
        place_camera(m);
        take_picture(m);
    };
}

void BattlePictures::unwatch_start(mission::Mission& m) { m.start_listener = nullptr; }

void BattlePictures::before_frame(mission::Mission& m) const
{
    if (m_placed)
        m.set_camera_frame(m_camera.frame, 1.0f);
}

void BattlePictures::after_frame(mission::Mission& m, int32_t frame)
{
    if (frame % std::max(m_options.every, 1) == 0)
        take_picture(m);
}

void BattlePictures::take_picture(mission::Mission& m)
{
    if (!m.scene)
        return;
    if (!m_placed)
        place_camera(m);
    before_frame(m);
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04d.png", m.frame_counter);
    save_picture(m, m_camera, name);
    if (m_options.riders) {
        for (int32_t team = 0; team < kTeams; ++team)
            take_rider_picture(m, team);
        before_frame(m);
    }
}

void BattlePictures::take_numbered_picture(mission::Mission& m, const char* prefix, int32_t number)
{
    if (!m.scene)
        return;
    if (!m_placed)
        place_camera(m);
    before_frame(m);
    char name[64];
    std::snprintf(name, sizeof name, "%s_%04d.png", prefix, number);
    save_picture(m, m_camera, name);
}

void BattlePictures::take_rider_picture(mission::Mission& m, int32_t team)
{
    const int32_t rider = find_team_rider(m, team);
    if (rider < 0)
        return;
    const mission::Agent& horse = m.get_agent(rider).get_mount();
    const core::Vec3 at = horse.position.to_vec3();
    const core::Vec3 forward{-std::sin(horse.facing_yaw), std::cos(horse.facing_yaw), 0.0f};
    const core::Vec3 right{forward.y, -forward.x, 0.0f};
    const core::Vec3 eye = at + right * kRiderViewSide + forward * kRiderViewAhead +
                           core::Vec3{0.0f, 0.0f, kRiderViewHeight};
    core::Camera close;
    look_from(close, eye, at + core::Vec3{0.0f, 0.0f, kRiderLookHeight});
    // The agents' level of detail follows the mission's camera: this one, for the picture.
    m.set_camera_frame(close.frame, 1.0f);
    char name[32];
    std::snprintf(name, sizeof name, "rider_%d_%04d.png", team, m.frame_counter);
    save_picture(m, close, name);
}

void BattlePictures::save_picture(mission::Mission& m, core::Camera& camera, const char* name)
{
    // The view's width and height follow the back buffer's, which the picture fills.
    const platform::SurfaceDesc& screen = graphics::graphics_manager().back_buffer_desc;
    const float ratio = screen.width > 0 ? static_cast<float>(screen.height) / static_cast<float>(screen.width) : 0.75f;
    camera.set_perspective(kFieldOfView, ratio, kNear, kFar);
    const std::string path = (std::filesystem::path(m_options.folder) / name).string();
    const bool saved = scene::save_scene_picture(*m.scene, camera, core::EngineString(path.c_str()), kPngFormat);
    float box[4] = {};
    char where[96] = "no agent in view";
    if (agents_in_view(m, camera, static_cast<float>(screen.width), static_cast<float>(screen.height), box))
        std::snprintf(where, sizeof where, "agents in view within (%d, %d)-(%d, %d)", static_cast<int>(box[0]),
                      static_cast<int>(box[1]), static_cast<int>(box[2]) + 1, static_cast<int>(box[3]) + 1);
    const std::string flying = missiles_in_view(m, camera, static_cast<float>(screen.width),
                                                static_cast<float>(screen.height));
    std::printf("Picture %s: %ux%u, mission frame %d, %d live agents, %d missiles, %s%s%s%s\n", path.c_str(),
                screen.width, screen.height, m.frame_counter, m.agent_pool.live_count(), m.missile_pool.live_count(),
                where, flying.empty() ? "" : "; missiles in flight at", flying.c_str(), saved ? "" : "; not saved");
    ++(saved ? m_pictures : m_failures);
}

bool run_pictures(mission::Mission& m, BattlePictures& pictures, int32_t frames)
{
    pictures.take_picture(m);
    for (int32_t frame = 1; frame <= frames; ++frame) {
        pictures.before_frame(m);
        m.update(kFrameSeconds, true);
        pictures.after_frame(m, frame);
    }
    std::printf("Pictures: %d saved, %d failed\n", pictures.pictures(), pictures.failures());
    return pictures.failures() == 0;
}

}  // namespace zyn::tools
