#include "ui/ui_factory_fixture.h"

#include "config/game_variables.h"
#include "core/language_table.h"
#include "core/vec3.h"
#include "resources/mesh.h"

void UiFactoryTest::SetUp()
{
    UiTest::SetUp();
    m_saved_variables = game_variables();
    replace_resource_manager(&m_resources);
    parent = std::make_unique<zyn::ui::WidgetContainer>(EngineString("screen"));
}

void UiFactoryTest::TearDown()
{
    parent.reset();
    replace_resource_manager(nullptr);
    game_variables() = m_saved_variables;
    language_table().clear();
    UiTest::TearDown();
}

Mesh& UiFactoryTest::add_mesh(const char* name, float width, float height)
{
    std::unique_ptr<Mesh> mesh = make_quad_mesh(width, height);
    mesh->name = EngineString(name);
    mesh->resource_owned = true;
    Mesh& named = *mesh;
    m_resources.meshes.push_back(mesh.release());
    return named;
}

Vec2 UiFactoryTest::mesh_size(const Mesh* mesh)
{
    Vec3 min, max;
    mesh->get_bounding_box(min, max);
    return {max.x - min.x, max.y - min.y};
}
