/*
 * Prepares and takes down the program-wide state that resource tests run on. SetUp saves the
 * globals it changes, opens the log with a hook that copies each line into one static list, and
 * finishes with an empty manager. A test may then install a device, and reads descriptions into
 * the manager before the renderer's buffers are renewed from them. TearDown works against the
 * direction of ownership: the manager goes before the device, and the device before the system
 * that made it. The logged functions search the captured list.
 */
#include "resource_fixture.h"

#include <filesystem>

#include "graphics/render_device.h"
#include "brf_writer.h"
#include "core/files/current_module.h"
#include "core/text/language_table.h"
#include "resources/effects/main_effect.h"
#include "resources/renderer/renderer.h"

namespace zyn::test_support {

using namespace resources;

namespace {

// The log hook is a plain function without access to the fixture, so the lines live in a static
// that SetUp empties for each test.
std::vector<std::string>& captured_lines()
{
    static std::vector<std::string> lines;
    return lines;
}

void capture_line(const core::EngineString& message)
{
    captured_lines().emplace_back(message.c_str(), message.get_length());
}

// The line without the log's "hh:mm:ss - " prefix.
std::string without_time(const std::string& line)
{
    const size_t dash = line.find(" - ");
    // "hh:mm:ss" is 8 characters and " - " is 3, so the text starts at 11: "12:00:00 - Done" gives
    // "Done". A first dash anywhere else belongs to the message, and the line stays whole.
    return dash == 8 ? line.substr(11) : line;
}

}  // namespace

void ResourceTest::SetUp()
{
    captured_lines().clear();
    m_saved_log = core::log_settings();
    core::log_settings() = core::LogSettings();
    // With no log thread, a line is already captured when the test counts it.
    core::log_settings().threaded = false;
    core::log_settings().backup_on_exit = false;
    core::log_settings().log_path = (m_home.path() + "/qel_log.txt").c_str();
    ASSERT_TRUE(core::open_log());
    core::set_log_event_hook(&capture_line);
    m_saved_general = config::settings::general;
    m_saved_graphics = config::settings::graphics;
    m_saved_threads = config::settings::threads;
    config::settings::threads.bThreadedRenderer = false;  // device work on this thread
    m_saved_module_path = core::module_selection().module_path;
    core::module_selection().module_path = "Modules\\Sample\\";
    m_saved_language = core::language_table().language();
    core::language_table().set_language_code(core::EngineString("en"));
    std::filesystem::current_path(m_home.path());
    ASSERT_TRUE(m_window.create({"c", "t", platform::kStyleOverlappedWindow, {0, 0, 816, 639}}));
    reset_manager();
}

void ResourceTest::reset_manager()
{
    // The assignment below destroys the previous manager, so the program's pointer is cleared
    // first and never refers to a dead one. The new manager is constructed before the old one
    // goes.
    replace_resource_manager(nullptr);
    manager = std::make_unique<ResourceManager>();
    replace_resource_manager(manager.get());
}

void ResourceTest::TearDown()
{
    replace_resource_manager(nullptr);
    manager.reset();  // its textures let go of their device objects first
    release_effect_state_manager_and_main_effect();
    // State objects belong to the device and are freed while it still exists; the device, its
    // system and the GL backend follow in that order.
    graphics::render_device().free_render_state_objects();
    graphics::render_device().device.reset();
    graphics::render_device().direct3d.reset();
    m_gl_backend.reset();
    graphics::render_device().device_is_ex = false;
    graphics::render_device().post_effect_flags = 0;
    // Unhooked before closing, so that nothing logged from here on reaches the list.
    core::set_log_event_hook(nullptr);
    core::close_log();
    // Put back only after the log is closed, so closing still runs under the test's own settings.
    core::log_settings() = m_saved_log;
    config::settings::general = m_saved_general;
    config::settings::graphics = m_saved_graphics;
    config::settings::threads = m_saved_threads;
    core::module_selection().module_path = m_saved_module_path;
    core::language_table().set_language_code(m_saved_language);
}

platform::HeadlessDevice& ResourceTest::install_device(bool extended, platform::HeadlessGraphicsProfile profile)
{
    m_backend = std::make_unique<platform::HeadlessGraphicsBackend>(std::move(profile));
    platform::GfxResult result;
    m_system = m_backend->create_system(extended, result);
    platform::PresentParams params;
    params.windowed = true;
    params.device_window = &m_window;
    params.enable_auto_depth_stencil = true;
    params.auto_depth_stencil_format = platform::PixelFormat::d24s8;
    params.back_buffer_count = 1;
    std::unique_ptr<platform::GraphicsDevice> made;
    const uint32_t flags = platform::kCreateHardwareVertexProcessing;
    result = extended
                 ? m_system->create_device_ex(0, platform::DeviceType::hal, &m_window, flags, params, nullptr, made)
                 : m_system->create_device(0, platform::DeviceType::hal, &m_window, flags, params, made);
    EXPECT_EQ(result, platform::GfxResult::ok);
    // Ownership moves to the render device on the next line; m_device stays as a plain pointer for
    // device() and is valid only while that device is installed.
    m_device = static_cast<platform::HeadlessDevice*>(made.get());
    graphics::render_device().device = std::move(made);
    graphics::render_device().device_is_ex = extended;
    graphics::render_device().direct3d = std::move(m_system);  // the caps checks ask the system
    return *m_device;
}

// Leaves m_device and m_backend alone, so device() and backend() serve only tests that called
// install_device. There is no window here, hence the explicit back buffer size.
void ResourceTest::install_gl_device(uint32_t width, uint32_t height, bool extended)
{
    m_gl_backend = std::make_unique<platform::GlGraphicsBackend>(platform::GlSurfaceKind::offscreen);
    platform::GfxResult result = platform::GfxResult::ok;
    std::unique_ptr<platform::GraphicsSystem> system = m_gl_backend->create_system(extended, result);
    ASSERT_TRUE(system);
    platform::PresentParams params;
    params.windowed = true;
    params.back_buffer_width = width;
    params.back_buffer_height = height;
    params.back_buffer_format = platform::PixelFormat::x8r8g8b8;
    params.back_buffer_count = 1;
    params.enable_auto_depth_stencil = true;
    params.auto_depth_stencil_format = platform::PixelFormat::d24s8;
    std::unique_ptr<platform::GraphicsDevice> made;
    const uint32_t flags = platform::kCreateHardwareVertexProcessing;
    result = extended ? system->create_device_ex(0, platform::DeviceType::hal, nullptr, flags, params, nullptr, made)
                      : system->create_device(0, platform::DeviceType::hal, nullptr, flags, params, made);
    ASSERT_EQ(result, platform::GfxResult::ok) << m_gl_backend->last_error();
    graphics::render_device().device = std::move(made);
    graphics::render_device().device_is_ex = extended;
    graphics::render_device().direct3d = std::move(system);
}

std::vector<uint32_t> ResourceTest::read_back_buffer_argb()
{
    platform::GraphicsDevice& device = *graphics::render_device().device;
    platform::SurfaceId back = 0;
    if (!platform::gfx_succeeded(device.get_back_buffer(0, back)))
        return {};
    std::vector<uint8_t> bytes;
    const bool read = platform::gfx_succeeded(device.read_surface(back, bytes));
    // Released before the result is checked, so a failed read gives the surface back too.
    device.release_surface(back);
    if (!read)
        return {};
    std::vector<uint32_t> pixels(bytes.size() / 4);
    // Each pixel is stored as blue, green, red and a fourth byte that is ignored: 10 20 30 00 in
    // hexadecimal becomes 0xFF302010.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(bytes[i * 4 + 2]) << 16 |
                    static_cast<uint32_t>(bytes[i * 4 + 1]) << 8 | bytes[i * 4];
    return pixels;
}

void ResourceTest::set_hdr(bool on)
{
    // Only the HDR bit changes; TearDown later clears all the flags.
    if (on)
        graphics::render_device().post_effect_flags |= graphics::kPostEffectHdr;
    else
        graphics::render_device().post_effect_flags &= ~graphics::kPostEffectHdr;
}

std::string ResourceTest::brf_bytes(const std::string& description)
{
    BrfDocument document;
    std::string error;
    EXPECT_TRUE(parse_brf_description(description, "test", document, error)) << error;
    return write_brf(document);
}

void ResourceTest::write_brf_file(const std::string& relative_path, const std::string& description) const
{
    write_file(relative_path, brf_bytes(description));
}

bool ResourceTest::read_brf(const std::string& bytes, const char* path, core::EngineString* error)
{
    core::EngineString message;
    const bool ok = manager->read_resource_file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                core::EngineString(path), message);
    // The message goes through a local, so callers that do not want it may pass null.
    if (error)
        *error = message;
    return ok;
}

int32_t ResourceTest::logged(const std::string& text) const
{
    int32_t count = 0;
    for (const std::string& line : captured_lines())
        count += without_time(line) == text ? 1 : 0;
    return count;
}

int32_t ResourceTest::logged_containing(const std::string& text) const
{
    int32_t count = 0;
    // Searches the raw line, time prefix included, unlike logged(), which needs the whole text to
    // match without it.
    for (const std::string& line : captured_lines())
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

const std::vector<std::string>& ResourceTest::log_lines() const { return captured_lines(); }

// The meshes name the material and the material names the shader, so all the names that loading
// has to resolve are found within this one description.
const char* const ResourceTest::kStoneMeshes = R"(
shader plain
  flags 0x20000000
  technique stone_technique
end
material stone
  shader plain
end
mesh block
  material stone
  box 0 0 0  1 1 1
end
mesh slab
  material stone
  box 0 0 0  4 4 1
end
)";

void ResourceTest::load_meshes_for_drawing(const char* description, const char* path)
{
    // A failed read returns here, before anything is bound or the renderer is touched. Shaders and
    // materials are resolved next, so that the renewed buffers are built for bound meshes.
    ASSERT_TRUE(read_brf(brf_bytes(description), path));
    manager->resolve_material_shaders();
    manager->bind_mesh_materials();
    renew_renderer_objects();
}

void ResourceTest::renew_renderer_objects()
{
    // The lists are emptied and the old device objects released before init() starts again; the
    // buffers come last, filled from the meshes the manager holds at that moment.
    renderer().clear_render_lists();
    renderer().release_renderer_device_objects();
    renderer().init();
    renderer().create_vertex_declarations();
    renderer().restore_gpu_buffers();
}

}  // namespace zyn::test_support
