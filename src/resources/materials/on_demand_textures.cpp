// On-demand textures: file textures load small first; their full versions
// are read by the "Texture Loader Thread" and made on the device by the
// "Texture Creator Thread" the first time the renderer asks, and are let go
// of again when they have not been used for a while.
//
// Requests go through two queues, each under its own lock: waiting to be
// read (request_lock) and read, waiting to be created (read_lock). Both are
// served newest first, so what the player looks at now comes before older
// requests. The creator makes device objects only between frames: it waits
// for the frame-drawn event, which the renderer resets while it draws.
//
// A full version whose file cannot be read or made ends in state 2 without
// a full texture: the small version is drawn, the failure is warned once,
// and since the failed texture counts as never used the next eviction check
// past the timeout hands it back to state 0, so it is tried again later.

#include <chrono>
#include <thread>

#include "config/application_settings.h"
#include "config/rendering_settings.h"
#include "core/log/log.h"
#include "core/tasks/game_clock.h"
#include "platform/fs/file_system.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/texture_file.h"
#include "resources/gfx_device.h"
#include "resources/materials/texture.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

constexpr size_t kTextureThreadStackSize = 0x75000;
// How long one creator step waits for the frame-drawn event, so that a stop
// is noticed even while frames keep the event reset.
constexpr uint32_t kCreatorWaitMs = 50;
constexpr uint32_t kGenericFailure = 0x80004005;

void sleep_one_ms() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

}  // namespace

void OnDemandRequest::read_file()
{
    data.clear();
    read = 0;
    const core::EngineString& path = texture->path;
    std::optional<std::string> bytes = platform::read_file(platform::resolve_path(path.c_str()));
    if (!bytes) {
        core::log_warning_once("Couldn't load \"%s\"", path.c_str());
        return;
    }
    data.assign(bytes->begin(), bytes->end());
    read = 1;
}

bool OnDemandRequest::create_texture()
{
    platform::GraphicsDevice* device = gfx_device();
    if (const platform::TextureId old = texture->full_texture.exchange(0); old != 0 && device)
        device->release_texture(old);
    uint32_t code = kGenericFailure;
    std::string failure;  // the decoder's reason
    if (!data.empty() && device) {
        platform::TextureLoadOptions options;
        options.pool = gfx_device_is_extended() ? platform::MemoryPool::default_pool : platform::MemoryPool::managed;
        options.skip_levels = (texture->flags & kTextureFullDetail)
                                  ? 0
                                  : static_cast<uint32_t>(3 - config::settings::graphics.iTextureQuality) & 31u;
        platform::TextureId full = 0;
        std::string reason;
        const platform::GfxResult result = platform::create_texture_from_memory(*device, data.data(), data.size(),
                                                                                options, full, reason);
        if (platform::gfx_succeeded(result)) {
            texture->full_texture = full;
            return true;
        }
        code = platform::gfx_result_code(result);
        failure = std::move(reason);
    }
    core::log_warning_once("Unable to load ondemand texture %s (%X)", texture->path.c_str(), code);
    if (!failure.empty())
        core::log_warning_once("%s: %s", texture->path.c_str(), failure.c_str());
    return false;
}

void ResourceManager::start_texture_threads()
{
    ondemand_enabled = config::settings::graphics.bOnDemandTextures;
    if (!ondemand_enabled || m_texture_threads_running)
        return;
    // The spin counts of [Threads] iTexture*CriticalSectionSpinCount have no
    // meaning for these locks; the keys stay in the configuration.
    m_texture_threads_running = true;
    frame_drawn_event.set();
    const bool loader = m_loader_thread.start([this] { run_texture_loader(); }, kTextureThreadStackSize);
    const bool creator = m_creator_thread.start([this] { run_texture_creator(); }, kTextureThreadStackSize);
    if (!loader || !creator) {
        core::log_warning("Unable to start the texture loader threads; textures load whole");
        stop_texture_threads();
        ondemand_enabled = false;
    }
}

void ResourceManager::stop_texture_threads()
{
    m_texture_threads_running = false;
    cancel_ondemand_textures();
    frame_drawn_event.set();
    m_loader_thread.join();
    m_creator_thread.join();
}

void ResourceManager::run_texture_loader()
{
    platform::set_current_thread_name("Texture Loader Thread");
    while (m_texture_threads_running) {
        (void)texture_loader_step();
        sleep_one_ms();
    }
}

void ResourceManager::run_texture_creator()
{
    platform::set_current_thread_name("Texture Creator Thread");
    while (m_texture_threads_running) {
        (void)texture_creator_step(kCreatorWaitMs);
        sleep_one_ms();
    }
}

bool ResourceManager::queue_ondemand_request(Texture* texture)
{
    int32_t expected = 0;
    if (!texture->ondemand_state.compare_exchange_strong(expected, 1))
        return false;
    std::lock_guard<platform::CriticalSection> lock(request_lock);
    ++ondemand_pending;
    auto request = std::make_unique<OnDemandRequest>();
    request->texture = texture;
    ondemand_requests.push_back(std::move(request));
    return true;
}

std::unique_ptr<OnDemandRequest> ResourceManager::take_newest(platform::CriticalSection& lock,
                                                              std::vector<std::unique_ptr<OnDemandRequest>>& queue)
{
    std::lock_guard<platform::CriticalSection> guard(lock);
    if (queue.empty())
        return nullptr;
    std::unique_ptr<OnDemandRequest> request = std::move(queue.back());
    queue.pop_back();
    return request;
}

bool ResourceManager::texture_loader_step()
{
    std::unique_ptr<OnDemandRequest> request = take_newest(request_lock, ondemand_requests);
    if (!request)
        return false;
    // The file is read under read_lock, so a flush that holds it sees every
    // request either still waiting or already read.
    std::lock_guard<platform::CriticalSection> lock(read_lock);
    request->read_file();
    ondemand_read.push_back(std::move(request));
    return true;
}

void ResourceManager::add_loaded_texture(Texture* texture, platform::TextureId full)
{
    // Under loaded_lock together with the state, so that the eviction's
    // rebuild of the list never sees a state-2 texture twice.
    std::lock_guard<platform::CriticalSection> lock(loaded_lock);
    if (full == 0)
        texture->last_used = 0;
    texture->ondemand_state = 2;
    ondemand_loaded.push_back(texture);
}

bool ResourceManager::texture_creator_step(uint32_t wait_ms)
{
    if (!frame_drawn_event.wait_for(wait_ms))
        return false;
    std::unique_ptr<OnDemandRequest> request;
    {
        std::lock_guard<platform::CriticalSection> lock(read_lock);
        if (ondemand_read.empty())
            return false;
        request = std::move(ondemand_read.back());
        ondemand_read.pop_back();
        --ondemand_pending;
    }
    const bool made = request->create_texture();
    add_loaded_texture(request->texture, made ? request->texture->full_texture.load() : 0);
    return true;
}

void ResourceManager::evict_ondemand_textures()
{
    evict_ondemand_textures(core::clock_delta[core::kApplicationClock], core::clock_ticks[core::kApplicationClock]);
}

// The check runs once the time since the last one passes the check period
// with more full versions than the threshold, or the force period with any;
// the time counts on until a check runs.
void ResourceManager::evict_ondemand_textures(float frame_time, uint64_t now)
{
    if (!ondemand_enabled)
        return;
    m_ondemand_check_time += frame_time;
    const config::settings::GraphicsSettings& graphics = config::settings::graphics;
    const bool past_check = m_ondemand_check_time > graphics.fOnDemandTextureCheckPeriod;
    const bool past_force = m_ondemand_check_time > graphics.fOnDemandTextureForceCheckPeriod;
    if (!past_check && !past_force)
        return;
    std::lock_guard<platform::CriticalSection> lock(loaded_lock);
    const bool over_threshold = static_cast<int64_t>(ondemand_loaded.size()) >
                                static_cast<int64_t>(graphics.iOnDemandTextureCheckThreshold);
    if (!((past_check && over_threshold) || (past_force && !ondemand_loaded.empty())))
        return;
    m_ondemand_check_time = 0.0f;
    const uint64_t timeout = static_cast<uint64_t>(static_cast<uint32_t>(graphics.iOnDemandTextureTimeout));
    platform::GraphicsDevice* device = gfx_device();
    bool released = false;
    for (Texture* texture : ondemand_loaded) {
        if (now - static_cast<uint64_t>(texture->last_used.load()) <= timeout)
            continue;
        texture->ondemand_state = 0;
        if (const platform::TextureId full = texture->full_texture.exchange(0); full != 0 && device)
            device->release_texture(full);
        released = true;
    }
    if (!released)
        return;
    ondemand_loaded.clear();
    for (Texture* texture : textures) {
        if (texture->kind == TextureKind::file && texture->ondemand_state == 2)
            ondemand_loaded.push_back(texture);
    }
}

void ResourceManager::flush_ondemand_textures()
{
    if (!ondemand_enabled)
        return;
    std::vector<std::pair<Texture*, platform::TextureId>> made;
    {
        std::lock_guard<platform::CriticalSection> requests(request_lock);
        std::lock_guard<platform::CriticalSection> read(read_lock);
        for (std::unique_ptr<OnDemandRequest>& request : ondemand_requests) {
            request->read_file();
            const bool ok = request->create_texture();
            made.emplace_back(request->texture, ok ? request->texture->full_texture.load() : 0);
        }
        ondemand_requests.clear();
        for (std::unique_ptr<OnDemandRequest>& request : ondemand_read) {
            const bool ok = request->create_texture();
            made.emplace_back(request->texture, ok ? request->texture->full_texture.load() : 0);
        }
        ondemand_read.clear();
        for (const auto& [texture, full] : made)
            add_loaded_texture(texture, full);
        ondemand_pending = 0;
    }
}

void ResourceManager::cancel_ondemand_textures()
{
    if (!ondemand_enabled)
        return;
    std::lock_guard<platform::CriticalSection> requests(request_lock);
    ondemand_requests.clear();
    std::lock_guard<platform::CriticalSection> read(read_lock);
    ondemand_read.clear();
    std::lock_guard<platform::CriticalSection> loaded(loaded_lock);
    ondemand_pending = 0;
}

void ResourceManager::release_ondemand_full_textures()
{
    std::lock_guard<platform::CriticalSection> lock(loaded_lock);
    platform::GraphicsDevice* device = gfx_device();
    for (Texture* texture : ondemand_loaded) {
        texture->ondemand_state = 0;
        if (const platform::TextureId full = texture->full_texture.exchange(0); full != 0 && device)
            device->release_texture(full);
    }
    ondemand_loaded.clear();
}

void ResourceManager::ondemand_frame_started()
{
    if (ondemand_enabled)
        frame_drawn_event.reset();
}

void ResourceManager::ondemand_frame_drawn()
{
    evict_ondemand_textures();
    if (ondemand_enabled)
        frame_drawn_event.set();
}

}  // namespace zyn::resources
