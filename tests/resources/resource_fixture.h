#pragma once
// The resource tests' fixture: a temporary game folder as the working
// folder (with the module folder "Modules\Sample\"), the log opened there
// with every line captured, a fresh resource manager, and, when a test asks,
// a headless graphics device installed as the program's device. Settings,
// the module selection and the language are restored afterwards.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/application_settings.h"
#include "config/rendering_settings.h"
#include "core/log/log.h"
#include "core/text/engine_string.h"
#include "platform/gfx/gl/gl_graphics.h"
#include "platform/gfx/headless/headless_device.h"
#include "platform/gfx/headless/headless_graphics.h"
#include "platform/window/window.h"
#include "resources/resource_manager.h"
#include "support/temp_home.h"

namespace zyn::test_support {

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The program's device becomes a headless one of the profile.
    platform::HeadlessDevice& install_device(
        bool extended = true, platform::HeadlessGraphicsProfile profile = platform::headless_desktop_profile());
    platform::HeadlessDevice& device() { return *m_device; }
    // The program's device becomes an offscreen OpenGL one (EGL) of the
    // size; the caller skips first where platform::egl_available says no.
    void install_gl_device(uint32_t width, uint32_t height, bool extended = false);
    // The installed device's back buffer as ARGB (alpha 0xFF), row by row
    // from the top; empty when it cannot be read.
    static std::vector<uint32_t> read_back_buffer_argb();
    // High dynamic range rendering on or off (the post-effect flag textures read).
    static void set_hdr(bool on);
    platform::HeadlessGraphicsBackend& backend() { return *m_backend; }

    // Writes a file below the game folder (the working folder).
    std::string write_file(const std::string& relative_path, const std::string& bytes) const
    {
        return m_home.write_file(relative_path, bytes);
    }
    // Writes a resource file built from its description below the game folder.
    void write_brf_file(const std::string& relative_path, const std::string& description) const;
    // The bytes of a resource file built from a description.
    static std::string brf_bytes(const std::string& description);
    // A shader "plain" (technique "stone_technique"), a material "stone" of
    // it and two box meshes of the material, "block" and "slab".
    static const char* const kStoneMeshes;
    // Reads kStoneMeshes and binds the meshes' materials; then gives the
    // renderer fresh declarations and buffers on the installed device.
    void load_stone_meshes_for_drawing() { load_meshes_for_drawing(kStoneMeshes, "stone.brf"); }
    // The same for the meshes of a resource-file description.
    void load_meshes_for_drawing(const char* description, const char* path);
    // Gives the renderer fresh declarations and buffers on the installed
    // device, for what the manager holds now.
    static void renew_renderer_objects();
    // Reads resource-file bytes into the manager; false with the error.
    bool read_brf(const std::string& bytes, const char* path, core::EngineString* error = nullptr);

    // Lines logged since SetUp; the count of those equal to the text (the
    // log's time prefix left out) or, for contains, holding it.
    [[nodiscard]] int32_t logged(const std::string& text) const;
    [[nodiscard]] int32_t logged_containing(const std::string& text) const;
    [[nodiscard]] const std::vector<std::string>& log_lines() const;

    [[nodiscard]] const std::string& game_folder() const { return m_home.path(); }

    // A fresh manager, which becomes the program's manager for the test.
    void reset_manager();

    std::unique_ptr<resources::ResourceManager> manager;

private:
    test_support::TempHome m_home;
    core::LogSettings m_saved_log;
    config::settings::GeneralSettings m_saved_general;
    config::settings::GraphicsSettings m_saved_graphics;
    config::settings::ThreadsSettings m_saved_threads;
    core::EngineString m_saved_module_path;
    core::EngineString m_saved_language;
    platform::HeadlessWindow m_window;
    std::unique_ptr<platform::HeadlessGraphicsBackend> m_backend;
    std::unique_ptr<platform::GlGraphicsBackend> m_gl_backend;
    std::unique_ptr<platform::GraphicsSystem> m_system;
    platform::HeadlessDevice* m_device = nullptr;
};

}  // namespace zyn::test_support

// The resource tests' own name for the fixture.
namespace zyn::resources {
using test_support::ResourceTest;
}  // namespace zyn::resources
