/*
 * Gives factory tests a resource manager and a parent container of their own, and puts the shared
 * state back. Teardown drops the parent while the test's manager is still installed, then detaches
 * that manager before it dies with the fixture.
 */
#include "ui/ui_factory_fixture.h"

#include "config/game_variables.h"
#include "core/math/vec3.h"
#include "core/text/language_table.h"
#include "resources/meshes/mesh.h"

namespace zyn::ui {

void UiFactoryTest::SetUp()
{
    UiTest::SetUp();
    m_saved_variables = config::game_variables();
    resources::replace_resource_manager(&m_resources);
    parent = std::make_unique<zyn::ui::WidgetContainer>(core::EngineString("screen"));
}

void UiFactoryTest::TearDown()
{
    parent.reset();
    resources::replace_resource_manager(nullptr);
    config::game_variables() = m_saved_variables;
    core::language_table().clear();
    UiTest::TearDown();
}

resources::Mesh& UiFactoryTest::add_mesh(const char* name, float width, float height)
{
    std::unique_ptr<resources::Mesh> mesh = make_quad_mesh(width, height);
    mesh->name = core::EngineString(name);
    mesh->resource_owned = true;
    resources::Mesh& named = *mesh;
    // The manager's list takes over the raw pointer; the returned reference stays valid because
    // the mesh itself does not move.
    m_resources.meshes.push_back(mesh.release());
    return named;
}

core::Vec2 UiFactoryTest::mesh_size(const resources::Mesh* mesh)
{
    core::Vec3 min, max;
    mesh->get_bounding_box(min, max);
    return {max.x - min.x, max.y - min.y};
}

}  // namespace zyn::ui
