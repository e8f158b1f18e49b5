// What a tableau's script draws, run statement by statement through the
// interpreter into a tableau scene on the stack: the view's values, the
// camera, the lights; outside a rendering nothing happens, and a figure of
// a troop that does not exist is refused with its error.

#include <gtest/gtest.h>

#include <string>

#include "core/math/light.h"
#include "resources/files/module_meshes.h"
#include "resources/meshes/mesh.h"
#include "scene/entities/entity.h"
#include "script/script_fixture.h"
#include "operations/operation_fixture.h"
#include "scene/rendering/tableau_scene.h"
#include "scene/scene.h"
#include "script/interpreter/opcodes.h"

namespace zyn::operations {
namespace {

// Runs tableau statements one at a time and reads what they left in the current tableau scene. The
// scenes form a global stack: a test pushes one before it draws, statements run with none pushed
// do nothing, and TearDown pops whatever is left. The mesh tests add a module mesh record over a
// mesh with a single vertex at x 1, so the scale applied can be read directly as the drawn
// vertex's x.
constexpr int64_t kTableauCameraRegister = 3;
constexpr int64_t kTableauLightRegister = 4;

class TableauDrawingTest : public OperationTest {
protected:
    void TearDown() override
    {
        // Scenes are popped until none is left, since one left behind would let the statements of
        // the test that needs an empty stack draw into it.
        while (scene::tableau_has_scene())
            scene::tableau_pop_scene();
        OperationTest::TearDown();
    }
    // Looks for the text anywhere within a line, so whatever the log puts around an error does not
    // matter.
    [[nodiscard]] bool logged_within(const std::string& text) const
    {
        for (const std::string& line : log_lines()) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
};

TEST_F(TableauDrawingTest, TheScriptSetsTheViewTheCameraAndTheLightsOfTheTableauBeingRendered)
{
    scene::tableau_push_scene();
    core::Position& camera = context().position_registers[kTableauCameraRegister];
    camera.set_identity();
    // The turn makes the forward row differ from the identity's, so the check of f.z shows that
    // the whole frame is taken and not only its origin.
    camera.rotate_x(1.0f);
    camera.origin = core::Vec4{0.0f, 5.0f, 0.95f, 1.0f};
    core::Position& sun = context().position_registers[kTableauLightRegister];
    sun.set_identity();
    sun.origin = core::Vec4{1.0f, 2.0f, 3.0f, 1.0f};

    EXPECT_TRUE(run(script::kOpSetTableauShadowPass, {}));
    EXPECT_TRUE(run(script::kOpSetTableauBackground, {0xFF203040}));
    EXPECT_TRUE(run(script::kOpSetTableauAmbientLight, {50, 25, 100}));
    EXPECT_TRUE(run(script::kOpSetTableauCameraFrame, {kTableauCameraRegister}));
    // After the perspective flag come width, height, near and far in hundredths. The width of 2.2
    // is centred, which puts left at -1.1, and the height of 1.1 puts top at 0.55.
    EXPECT_TRUE(run(script::kOpSetTableauCameraBox, {1, 220, 110, 10, 1000}));
    EXPECT_TRUE(run(script::kOpAddTableauSunLight, {kTableauLightRegister, 100, 50, 0}));
    EXPECT_TRUE(run(script::kOpAddTableauPointLight, {kTableauLightRegister, 10, 20, 30}));

    const scene::TableauScene& tableau = *scene::current_tableau_scene();
    EXPECT_TRUE(tableau.flag);
    EXPECT_EQ(tableau.background, 0xFF203040u);
    // The three operands are hundredths, and the alpha is filled in as 1.
    EXPECT_EQ(tableau.ambient_color, core::Color(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(tableau.camera.frame.origin.y, 5.0f);
    EXPECT_FLOAT_EQ(tableau.camera.frame.f.z, camera.f.z) << "the register's turn";
    EXPECT_TRUE(tableau.camera.perspective);
    EXPECT_FLOAT_EQ(tableau.camera.left, -1.1f);
    EXPECT_FLOAT_EQ(tableau.camera.top, 0.55f);
    EXPECT_FLOAT_EQ(tableau.camera.near, 0.1f);
    EXPECT_FLOAT_EQ(tableau.camera.far, 10.0f);
    // The lights stand in the order they were added, sun first, which the indices below rely on.
    ASSERT_EQ(tableau.scene->lights.size(), 2u);
    const core::Light& directional = *tableau.scene->lights[0];
    EXPECT_EQ(directional.kind, core::kLightDirectional);
    EXPECT_EQ(directional.color, core::Color(1.0f, 0.5f, 0.0f, 1.0f));
    // The sun takes its direction from the register's forward row, (0, 1, 0) in an identity frame,
    // while the point light takes its position from the same register's origin.
    EXPECT_FLOAT_EQ(directional.direction.y, 1.0f) << "along the register's forward row";
    const core::Light& point = *tableau.scene->lights[1];
    EXPECT_EQ(point.kind, 0);
    EXPECT_FLOAT_EQ(point.position.z, 3.0f);
}

TEST_F(TableauDrawingTest, OutsideATableauRenderingTheScriptDrawsNothing)
{
    ASSERT_FALSE(scene::tableau_has_scene());
    // The operand lists' arrays live as long as cases, because they are bound in its own
    // initialisation; a list copied to somewhere that outlives it would dangle.
    const struct {
        script::Opcode opcode;
        std::initializer_list<int64_t> operands;
    } cases[] = {
        {script::kOpSetTableauShadowPass, {}},
        {script::kOpSetTableauBackground, {0xFF000000}},
        {script::kOpSetTableauAmbientLight, {1, 2, 3}},
        {script::kOpSetTableauCameraFrame, {kTableauCameraRegister}},
        {script::kOpSetTableauCameraBox, {0, 100, 100, 0, 500}},
        {script::kOpAddTableauPointLight, {kTableauLightRegister, 1, 1, 1}},
        {script::kOpAddTableauSunLight, {kTableauLightRegister, 1, 1, 1}},
        {script::kOpAddTableauTroopFigure, {0, kTableauLightRegister, 1, 0}},
    };
    for (const auto& c : cases) {
        // Having nothing to draw into is no error: the statement still counts as run, and none of
        // them makes a scene of its own.
        EXPECT_TRUE(run(c.opcode, c.operands)) << c.opcode;
        EXPECT_FALSE(scene::tableau_has_scene()) << c.opcode;
    }
    EXPECT_TRUE(log_lines().empty()) << "no check runs";
}

TEST_F(TableauDrawingTest, AFigureOfATroopThatDoesNotExistIsRefused)
{
    scene::tableau_push_scene();
    // A refused statement still returns true from run, so the refusal shows only in the log and in
    // the empty figure slots.
    EXPECT_TRUE(run(script::kOpAddTableauTroopFigure, {7, kTableauLightRegister, 1, 0}));
    EXPECT_TRUE(scene::current_tableau_scene()->figure_slots.empty());
    EXPECT_TRUE(logged_within("Invalid Troop ID: 7"));
    // Cleared so that the second check sees only what the camera statement logs.
    clear_log();
    EXPECT_TRUE(run(script::kOpSetTableauCameraFrame, {200}));
    EXPECT_TRUE(logged_within("Invalid Register ID: 200"));
}

// A module mesh over a resource mesh of one vertex at (1, 0, 0).
class TableauMeshTest : public TableauDrawingTest {
protected:
    void SetUp() override
    {
        TableauDrawingTest::SetUp();
        m_resource.positions.push_back({core::Vec3(1.0f, 0.0f, 0.0f), core::Vec3(1.0f, 0.0f, 0.0f)});
        // The vertex matches the one position above; the cases that give no colour expect it drawn
        // as 0xFFFFFFFF.
        m_resource.vertices.emplace_back();
        resources::ModuleMesh record;
        record.name = core::EngineString("mesh_banner");
        record.resource_mesh_name = core::EngineString("banner");
        // The record points at the fixture's own mesh, so it must be gone from the global list
        // before the fixture is destroyed; TearDown sees to that.
        record.cached_mesh = &m_resource;
        m_saved_meshes = resources::module_meshes();
        resources::module_meshes() = {record};
        m_saved_count = script::script_record_counts().meshes;
        // The count is kept apart from the list and must match it: mesh 0 is then valid and mesh 3
        // is refused.
        script::script_record_counts().meshes = 1;
        scene::tableau_push_scene();
        context().position_registers[kTableauCameraRegister].set_identity();
    }
    void TearDown() override
    {
        resources::module_meshes() = m_saved_meshes;
        script::script_record_counts().meshes = m_saved_count;
        TableauDrawingTest::TearDown();
    }
    // The mesh of the last entity the script added to the tableau.
    resources::Mesh& drawn_mesh()
    {
        // Entities pile up in the pending list from case to case, so the last one belongs to the
        // statement just run.
        scene::Scene& tableau = *scene::current_tableau_scene()->scene;
        EXPECT_FALSE(tableau.pending_entities.empty());
        return *tableau.pending_entities.back()->meshes.back();
    }

    resources::Mesh m_resource;
    std::vector<resources::ModuleMesh> m_saved_meshes;
    int32_t m_saved_count = 0;
};

TEST_F(TableauMeshTest, AMeshIsScaledFadedAndColouredOnlyWhenAsked)
{
    struct Case {
        uint32_t opcode;
        std::vector<int64_t> operands;
        float x;  // of the vertex once drawn
        uint32_t colour;
    };
    // Scale and alpha are hundredths, and 0 leaves either as it is. For the colour 0x80, 128 / 255
    // is about 0.502, which to the power 2.2 is about 0.22; times 256 that is 56, or 0x38. The
    // full green channel stays at 0xFF and does not overflow, and -1 leaves the mesh white.
    const std::vector<Case> cases = {
        {script::kOpAddTableauMesh, {0, kTableauCameraRegister, 0, 0}, 1.0f, 0xFFFFFFFF},  // 0: unscaled, opaque
        {script::kOpAddTableauMesh, {0, kTableauCameraRegister, 250, 0}, 2.5f, 0xFFFFFFFF},
        {script::kOpAddTableauMesh, {0, kTableauCameraRegister, 100, 50}, 1.0f, 0x80FFFFFF},  // alpha 0.5 x 256
        // Through gamma 2.2: 0x80 / 255 to the power 2.2, times 256.
        {script::kOpAddTableauColouredMesh, {0, kTableauCameraRegister, 0, 0, 0xFF80FF00}, 1.0f, 0xFF38FF00},
        {script::kOpAddTableauColouredMesh, {0, kTableauCameraRegister, 0, 0, -1}, 1.0f, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        script::StatementBlock block = test_support::make_block({test_support::TestStatement{c.opcode, c.operands}});
        ASSERT_TRUE(script::run_block(block));
        resources::Mesh& mesh = drawn_mesh();
        EXPECT_FLOAT_EQ(mesh.get_positions()[0].rest.x, c.x) << c.opcode << " " << c.operands[2];
        EXPECT_EQ(mesh.get_vertices()[0].color, c.colour) << std::hex << c.opcode << " " << c.operands[3];
    }
    // The drawing changes a copy, otherwise the 2.5 of the second case would carry over into the
    // ones after it.
    EXPECT_FLOAT_EQ(m_resource.positions[0].rest.x, 1.0f) << "the resource mesh itself is left as it is";
}

// The scale comes from the origin of a second register, one factor for each axis. In these cases
// it is applied when all three lie above the band or all three below it; one axis near 1, or axes
// on both sides, leaves the mesh at its own size.
TEST_F(TableauMeshTest, AScaleRegisterScalesOnlyWhenEveryAxisLeavesTheBandAroundOne)
{
    core::Position& scale = context().position_registers[kTableauLightRegister];
    struct Case {
        core::Vec4 axes;
        float x;
    };
    const std::vector<Case> cases = {
        {{3.0f, 2.0f, 2.0f, 1.0f}, 3.0f},
        {{0.5f, 0.5f, 0.5f, 1.0f}, 0.5f},
        {{3.0f, 1.0f, 2.0f, 1.0f}, 1.0f},  // one axis within the band: unscaled
        {{3.0f, 0.5f, 2.0f, 1.0f}, 1.0f},  // mixed: unscaled
    };
    for (const Case& c : cases) {
        scale.origin = c.axes;
        ASSERT_TRUE(run(script::kOpAddTableauScaledMesh, {0, kTableauCameraRegister, kTableauLightRegister, 0, -1}));
        EXPECT_FLOAT_EQ(drawn_mesh().get_positions()[0].rest.x, c.x) << c.axes.x << " " << c.axes.y;
    }
    clear_log();
    // Only one mesh record is counted, so 3 is out of range and the statement logs an error.
    EXPECT_TRUE(run(script::kOpAddTableauScaledMesh, {3, kTableauCameraRegister, kTableauLightRegister, 0, -1}));
    EXPECT_TRUE(logged_within("Invalid Mesh ID: 3"));
}

TEST_F(TableauMeshTest, TheFiguresItemsAndModeAreTheRenderingsOwn)
{
    ASSERT_TRUE(run(script::kOpSetTableauItemMode, {0x1F}));
    ASSERT_TRUE(run(script::kOpAddTableauItem, {4}));
    ASSERT_TRUE(run(script::kOpAddTableauItem, {9}));
    const scene::TableauScene& tableau = *scene::current_tableau_scene();
    // The mode is stored bit for bit as given, and the items are kept in the order they were
    // added.
    EXPECT_EQ(tableau.override_flags, 0x1Fu);
    EXPECT_EQ(tableau.override_items, (std::vector<int32_t>{4, 9}));
    ASSERT_TRUE(run(script::kOpClearTableauItems, {}));
    // Clearing empties the item list of the scene still being rendered, without popping it.
    EXPECT_TRUE(scene::current_tableau_scene()->override_items.empty());
}

}  // namespace
}  // namespace zyn::operations
