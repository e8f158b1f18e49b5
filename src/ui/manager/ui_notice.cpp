// The notice box: one text at a fixed screen position, centred on its line,
// with an optional background and time limit; script operations drive it.

#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/manager/ui_manager.h"
#include "ui/text/ui_font.h"
#include "ui/ui_flags.h"

namespace zyn::ui {

namespace {

constexpr float kNoticeLeft = -0.35f;
constexpr float kNoticeRight = 0.35f;
constexpr float kNoticeDepth = 0.3f;
// Measured from the notice's origin: the text's 0.35 half width plus a 0.02 margin on each side.
constexpr float kBackgroundHalfWidth = 0.37f;
constexpr float kBackgroundMargin = 0.02f;
constexpr uint32_t kBackgroundColor = 0xAA000000;
constexpr uint32_t kUiNoticeNoTint = 0xFFFFFFFF;

}  // namespace

// Empty text hides the notice; zero or negative seconds keep it until another call replaces it.
void UiManager::show_notice(const core::EngineString& notice, int32_t argb, float seconds)
{
    if (!notice_text_mesh)
        notice_text_mesh = std::make_unique<resources::Mesh>();
    // Layout is redone only when text, colour or scale differs from what the mesh was last built
    // with.
    if (!notice.equals(notice_text) || argb != notice_color || !(notice_scale == notice_laid_scale)) {
        notice_text_mesh->set_material(resources::resource_manager().get_ui_font_material());
        notice_text_mesh->clear_geometry();
        if (!notice.empty()) {
            if (const UiFont* font = main_font()) {
                core::Vec2 extent;
                font->layout_text(0.0f, extent, notice, notice_scale, *notice_text_mesh, static_cast<uint32_t>(argb),
                                  kNoticeLeft, kNoticeRight, notice_centred ? (kTextWrap | kTextCentred) : kTextWrap,
                                  kNoticeDepth);
            }
        }
        notice_text = notice;
        notice_color = argb;
    }
    notice_laid_scale = notice_scale;
    m_notice_visible = !notice.empty();
    // Runs even when the text is unchanged, so a newly set background is fitted by the next call.
    if (m_notice_visible && notice_background && !notice_background->get_vertices().empty()) {
        core::Vec3 min, max;
        notice_text_mesh->get_bounding_box(min, max);
        // An empty box has min above max and is skipped. Text from -0.02 to 0.03 gives a
        // background from -0.04 to 0.05.
        if (min.y <= max.y)
            notice_background->fit_xy_to_rect(core::Vec3(-kBackgroundHalfWidth, min.y - kBackgroundMargin, 0.0f),
                                              core::Vec3(kBackgroundHalfWidth, max.y + kBackgroundMargin, 0.0f));
    }
    // update() ends a timed notice by calling back with empty text and zero seconds, which clears
    // this flag, so it expires once.
    notice_timed = seconds > 0.0f;
    notice_timer.reset_delayed(seconds);
}

// The geometry goes into a mesh the manager owns, so fitting it to the text leaves the caller's
// mesh unstretched.
void UiManager::set_notice_background(const resources::Mesh* mesh)
{
    if (!notice_background)
        notice_background = std::make_unique<resources::Mesh>();
    notice_background->clear_geometry();
    // Null leaves the background without vertices, which show_notice and draw_notice both skip.
    if (!mesh)
        return;
    (void)notice_background->append_mesh(*mesh, core::Position(), -1, kUiNoticeNoTint, false);
    notice_background->set_material(mesh->material);
    notice_background->set_color(kBackgroundColor);
}

}  // namespace zyn::ui
