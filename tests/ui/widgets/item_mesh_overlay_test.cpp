// The item picture overlay: its extent from the part of the mesh's bounds
// above the origin, a new size scaling the mesh by the ratio to the old,
// colour and alpha passed to the mesh and kept in its colour word, and
// drawing that queues the picture only while shown.

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/renderer/render_view.h"
#include "ui/ui_fixture.h"
#include "ui/widgets/item_mesh_overlay.h"

namespace zyn::ui {

namespace {

// Overlays are built directly on a picture and called by hand, with no root or frame loop, so each
// check sees only what the overlay itself did.
class ItemMeshOverlayTest : public UiTest {
protected:
    // A picture of one quad from (x0, y0) of the size given.
    static std::unique_ptr<resources::MetaMesh> picture(float x0, float y0, float width, float height)
    {
        auto mesh = std::make_unique<resources::MetaMesh>();
        std::unique_ptr<resources::Mesh> quad = make_quad_mesh(width, height);
        // The quad is moved into place before it is handed over, since the std::move below leaves
        // this pointer null.
        quad->translate(core::Vec3(x0, y0, 0.0f));
        mesh->add_mesh(0, std::move(quad));
        return mesh;
    }
};

TEST_F(ItemMeshOverlayTest, ItsExtentIsThePartOfTheBoundsAboveTheOrigin)
{
    struct Case {
        const char* what;
        float x0, y0, width, height;
        core::Vec2 extent, lower;
    };
    // An extent is the upper corner of the bounds, not their full width: the centred picture runs
    // from -0.1 to 0.1 in x and gets 0.1. The last one ends at -0.2, below zero, so the extent set
    // beforehand survives, yet its lower corner is still recorded.
    const Case cases[] = {
        {"wholly above the origin", 0.0f, 0.0f, 0.2f, 0.1f, {0.2f, 0.1f}, {0.0f, 0.0f}},
        {"centred on it: the upper half", -0.1f, -0.05f, 0.2f, 0.1f, {0.1f, 0.05f}, {-0.1f, -0.05f}},
        {"wholly below and left: no extent is set", -0.3f, -0.3f, 0.1f, 0.1f, {0.5f, 0.5f}, {-0.3f, -0.3f}},
    };
    for (const Case& c : cases) {
        ItemMeshOverlay overlay(picture(c.x0, c.y0, c.width, c.height));
        // A value that no picture here would produce, so an extent left alone can be told from one
        // that was computed.
        overlay.set_extent(core::Vec2(0.5f, 0.5f));
        overlay.fit_extent_to_meshes();
        EXPECT_NEAR(overlay.extent_max.x, c.extent.x, 1e-5f) << c.what;
        EXPECT_NEAR(overlay.extent_max.y, c.extent.y, 1e-5f) << c.what;
        EXPECT_NEAR(overlay.lower_corner.x, c.lower.x, 1e-5f) << c.what;
        EXPECT_NEAR(overlay.lower_corner.y, c.lower.y, 1e-5f) << c.what;
        EXPECT_EQ(overlay.get_kind(), 16);
        EXPECT_FALSE(overlay.animate_meshes) << "a presentation plays no animation on it";
    }
}

TEST_F(ItemMeshOverlayTest, ANewSizeScalesThePictureByTheRatioToTheOld)
{
    ItemMeshOverlay overlay(picture(0.0f, 0.0f, 0.2f, 0.1f));
    overlay.fit_extent_to_meshes();
    // The size starts at 1, so the ratios are 2 and 3: 0.2 becomes 0.4 and 0.1 becomes 0.3.
    overlay.set_size(core::Vec2(2.0f, 3.0f));
    EXPECT_NEAR(overlay.extent_max.x, 0.4f, 1e-5f);
    EXPECT_NEAR(overlay.extent_max.y, 0.3f, 1e-5f);
    // The ratio is taken to the size before, not to the natural one: 1/2 of 0.4 is 0.2 and 1/3 of
    // 0.3 is 0.1.
    overlay.set_size(core::Vec2(1.0f, 1.0f));
    EXPECT_NEAR(overlay.extent_max.x, 0.2f, 1e-5f) << "back to the natural size";
    EXPECT_NEAR(overlay.extent_max.y, 0.1f, 1e-5f);
    overlay.set_size(core::Vec2(0.0f, 2.0f));
    EXPECT_NEAR(overlay.extent_max.x, 0.0f, 1e-5f);
    EXPECT_NEAR(overlay.extent_max.y, 0.2f, 1e-5f);
    // Going from 0 to 3 would divide by zero, so x keeps its extent of 0. The y size is 2 again, a
    // ratio of 1, and 0.2 stays.
    overlay.set_size(core::Vec2(3.0f, 2.0f));
    EXPECT_NEAR(overlay.extent_max.x, 0.0f, 1e-5f) << "no ratio from a zero size: that axis stays";
    EXPECT_NEAR(overlay.extent_max.y, 0.2f, 1e-5f);
}

TEST_F(ItemMeshOverlayTest, ColourAndAlphaTintThePictureAndItDrawsOnlyWhileShown)
{
    ItemMeshOverlay overlay(picture(0.0f, 0.0f, 0.2f, 0.1f));
    overlay.set_color_rgb(0x123456);
    // Only the low byte counts as alpha: 0x1a80 gives 0x80, which goes above the colour's 24 bits
    // without disturbing them.
    overlay.set_alpha(0x1a80);
    EXPECT_EQ(overlay.colour_word, 0x80123456u);
    EXPECT_EQ(overlay.item_mesh->get_mesh(0, 0)->color, 0x80123456u);

    resources::RenderView view;
    float depth = 0.0f;
    overlay.render(view, depth, core::Vec2(), core::Vec2(1.0f, 0.75f));
    EXPECT_EQ(submitted_to(view).size(), 1u);
    // Drawing moves the depth on by one. The same variable goes into the hidden render below, so
    // it must still read 1 there.
    EXPECT_EQ(depth, 1.0f);
    overlay.hide();
    resources::RenderView hidden_view;
    overlay.render(hidden_view, depth, core::Vec2(), core::Vec2(1.0f, 0.75f));
    EXPECT_TRUE(submitted_to(hidden_view).empty());
    EXPECT_EQ(depth, 1.0f) << "a hidden picture takes no depth step";
}

TEST_F(ItemMeshOverlayTest, WithoutAPictureNothingIsFittedOrDrawn)
{
    // A null picture is allowed: each call below has to pass over the missing mesh, and even a
    // size of 2 leaves the extent as it was set.
    ItemMeshOverlay overlay(nullptr);
    overlay.set_extent(core::Vec2(0.1f, 0.1f));
    overlay.fit_extent_to_meshes();
    overlay.set_size(core::Vec2(2.0f, 2.0f));
    overlay.set_color_rgb(0xffffff);
    EXPECT_EQ(overlay.extent_max, core::Vec2(0.1f, 0.1f));
    resources::RenderView view;
    float depth = 0.0f;
    overlay.render(view, depth, core::Vec2(), core::Vec2(1.0f, 0.75f));
    EXPECT_TRUE(submitted_to(view).empty());
}

}  // namespace

}  // namespace zyn::ui
