#pragma once
// The factory tests' fixture: the UI fixture, a resource manager of the
// test's own to hold named quads, a parent container "screen", and the game
// variables and language table put back afterwards.

#include <memory>

#include "core/files/key_value_text.h"
#include "core/math/vec2.h"
#include "resources/resource_manager.h"
#include "ui/ui_fixture.h"
#include "ui/widget_container.h"

namespace zyn::ui {

class UiFactoryTest : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A flat quad of the size named for the factories to find.
    resources::Mesh& add_mesh(const char* name, float width, float height);
    static core::Vec2 mesh_size(const resources::Mesh* mesh);

    std::unique_ptr<zyn::ui::WidgetContainer> parent;

private:
    resources::ResourceManager m_resources;
    core::KeyValueMap m_saved_variables;
};

}  // namespace zyn::ui
