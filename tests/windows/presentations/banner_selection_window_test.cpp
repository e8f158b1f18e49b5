// The banner selection window over the real window stack: it runs the
// module's banner presentation (or shows the "load_window" background
// without one), a presentation queued on the pending-screen stack follows
// it in the same root, and otherwise its end opens the profile window.

#include "windows/presentations/banner_selection_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/widget_container.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"
#include "windows/presentations/presentation_windows_fixture.h"

namespace zyn::windows {

namespace {

// Each test reads a list of presentations, switches to the banner window through the harness and
// checks what it runs and what follows when that ends. The list must be read before the switch,
// because the window looks for its presentation as it opens. An end is forced by setting the
// running presentation's duration to 0 and letting one frame pass.
constexpr int32_t kBannerProfileWindow = 25;
constexpr int32_t kBannerWindow = 28;
constexpr int32_t kBannerPendingPresentation = 15;

// Adds the real banner window and a background mesh of the name it looks for. The mesh belongs to
// the test: the resource manager's list holds a plain pointer to it.
class BannerSelectionWindowTest : public PresentationWindowsTest {
protected:
    void SetUp() override
    {
        PresentationWindowsTest::SetUp();
        ui::window_stack().register_window(ui::WindowId::banner_selection, std::make_unique<BannerSelectionWindow>());
        auto background = std::make_unique<resources::Mesh>();
        background->name = core::EngineString("load_window");
        // The pointer is noted before release() gives it up, since TearDown needs it to find and
        // delete the mesh.
        m_background = background.get();
        resources::resource_manager().meshes.push_back(background.release());
    }
    void TearDown() override
    {
        // The mesh stays alive while the base fixture is torn down. It is then taken off the
        // manager's list before being deleted, so the list never holds a dangling pointer.
        PresentationWindowsTest::TearDown();
        std::vector<resources::Mesh*>& meshes = resources::resource_manager().meshes;
        meshes.erase(std::remove(meshes.begin(), meshes.end(), m_background), meshes.end());
        delete m_background;
    }
    static BannerSelectionWindow& window()
    {
        return dynamic_cast<BannerSelectionWindow&>(*ui::window_stack().window(ui::WindowId::banner_selection));
    }

private:
    resources::Mesh* m_background = nullptr;
};

}  // namespace

TEST_F(BannerSelectionWindowTest, ItRunsTheBannerPresentationOrShowsTheLoadWindowBackground)
{
    struct Case {
        const char* what;
        std::vector<std::string> presentations;
        int32_t running;
    };
    // The number is the presentation's place in the list: the banner selection comes second, so 1,
    // and -1 means that none is running.
    const Case cases[] = {
        {"the module's banner selection", {"prsnt_other", "prsnt_game_profile_banner_selection"}, 1},
        {"a module without one", {"prsnt_other"}, -1},
    };
    for (const Case& c : cases) {
        read_presentations(c.presentations);
        harness.switch_to(ui::WindowId::banner_selection);
        BannerSelectionWindow& banner = window();
        ASSERT_NE(banner.root, nullptr) << c.what;
        EXPECT_EQ(banner.root->name, "banner_selection") << c.what;
        EXPECT_EQ(banner.presentation.kind_id, c.running) << c.what;
        if (c.running < 0) {
            ASSERT_NE(banner.root->meshes[0], nullptr) << c.what;
            EXPECT_EQ(banner.root->meshes[0]->name, "load_window") << c.what;
        }
    }
}

TEST_F(BannerSelectionWindowTest, AQueuedPresentationFollowsInTheSameRootElseTheProfileWindowOpens)
{
    read_presentations({"prsnt_other", "prsnt_game_profile_banner_selection"});
    harness.switch_to(ui::WindowId::banner_selection);
    BannerSelectionWindow& banner = window();
    // The root is remembered to show that the next presentation reuses it instead of having the
    // window built again.
    ui::WidgetContainer* root = banner.root;
    openings.clear();
    banner.presentation.duration = 0.0f;
    // Queued before the frame in which the banner presentation ends, so that end finds it waiting
    // and starts it, as kind 0, without opening another window.
    push_pending(kBannerPendingPresentation, 0);
    harness.frame(0.05f);
    EXPECT_TRUE(pending_kinds().empty());
    EXPECT_EQ(banner.presentation.kind_id, 0);
    EXPECT_EQ(banner.root, root) << "the same root";
    EXPECT_TRUE(openings.empty());
    EXPECT_EQ(ui::window_stack().ids(), std::vector<int32_t>{kBannerWindow});

    // The follower is ended the same way, but the queue is empty now, so the profile window opens.
    banner.presentation.duration = 0.0f;
    harness.frame(0.05f);
    EXPECT_EQ(openings, (std::vector<Opening>{{kBannerProfileWindow, 0, 0, 0}}));
}

}  // namespace zyn::windows
