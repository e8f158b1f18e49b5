// What a tableau's script draws, run statement by statement through the
// interpreter into a tableau scene on the stack: the view's values, the
// camera, the lights; outside a rendering nothing happens, and a figure of
// a troop that does not exist is refused with its error.

#include <gtest/gtest.h>

#include <string>

#include "core/math/light.h"
#include "operations/operation_fixture.h"
#include "scene/rendering/tableau_scene.h"
#include "scene/scene.h"
#include "script/interpreter/opcodes.h"

namespace zyn::operations {
namespace {

constexpr int64_t kTableauCameraRegister = 3;
constexpr int64_t kTableauLightRegister = 4;

class TableauDrawingTest : public OperationTest {
protected:
    void TearDown() override
    {
        while (scene::tableau_has_scene())
            scene::tableau_pop_scene();
        OperationTest::TearDown();
    }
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
    camera.rotate_x(1.0f);
    camera.origin = core::Vec4{0.0f, 5.0f, 0.95f, 1.0f};
    core::Position& sun = context().position_registers[kTableauLightRegister];
    sun.set_identity();
    sun.origin = core::Vec4{1.0f, 2.0f, 3.0f, 1.0f};

    EXPECT_TRUE(run(script::kOpSetTableauShadowPass, {}));
    EXPECT_TRUE(run(script::kOpSetTableauBackground, {0xFF203040}));
    EXPECT_TRUE(run(script::kOpSetTableauAmbientLight, {50, 25, 100}));
    EXPECT_TRUE(run(script::kOpSetTableauCameraFrame, {kTableauCameraRegister}));
    EXPECT_TRUE(run(script::kOpSetTableauCameraBox, {1, 220, 110, 10, 1000}));
    EXPECT_TRUE(run(script::kOpAddTableauSunLight, {kTableauLightRegister, 100, 50, 0}));
    EXPECT_TRUE(run(script::kOpAddTableauPointLight, {kTableauLightRegister, 10, 20, 30}));

    const scene::TableauScene& tableau = *scene::current_tableau_scene();
    EXPECT_TRUE(tableau.flag);
    EXPECT_EQ(tableau.background, 0xFF203040u);
    EXPECT_EQ(tableau.ambient_color, core::Color(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(tableau.camera.frame.origin.y, 5.0f);
    EXPECT_FLOAT_EQ(tableau.camera.frame.f.z, camera.f.z) << "the register's turn";
    EXPECT_TRUE(tableau.camera.perspective);
    EXPECT_FLOAT_EQ(tableau.camera.left, -1.1f);
    EXPECT_FLOAT_EQ(tableau.camera.top, 0.55f);
    EXPECT_FLOAT_EQ(tableau.camera.near, 0.1f);
    EXPECT_FLOAT_EQ(tableau.camera.far, 10.0f);
    ASSERT_EQ(tableau.scene->lights.size(), 2u);
    const core::Light& directional = *tableau.scene->lights[0];
    EXPECT_EQ(directional.kind, core::kLightDirectional);
    EXPECT_EQ(directional.color, core::Color(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(directional.direction.y, 1.0f) << "along the register's forward row";
    const core::Light& point = *tableau.scene->lights[1];
    EXPECT_EQ(point.kind, 0);
    EXPECT_FLOAT_EQ(point.position.z, 3.0f);
}

TEST_F(TableauDrawingTest, OutsideATableauRenderingTheScriptDrawsNothing)
{
    ASSERT_FALSE(scene::tableau_has_scene());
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
        EXPECT_TRUE(run(c.opcode, c.operands)) << c.opcode;
        EXPECT_FALSE(scene::tableau_has_scene()) << c.opcode;
    }
    EXPECT_TRUE(log_lines().empty()) << "no check runs";
}

TEST_F(TableauDrawingTest, AFigureOfATroopThatDoesNotExistIsRefused)
{
    scene::tableau_push_scene();
    EXPECT_TRUE(run(script::kOpAddTableauTroopFigure, {7, kTableauLightRegister, 1, 0}));
    EXPECT_TRUE(scene::current_tableau_scene()->figure_slots.empty());
    EXPECT_TRUE(logged_within("Invalid Troop ID: 7"));
    clear_log();
    EXPECT_TRUE(run(script::kOpSetTableauCameraFrame, {200}));
    EXPECT_TRUE(logged_within("Invalid Register ID: 200"));
}

}  // namespace
}  // namespace zyn::operations
