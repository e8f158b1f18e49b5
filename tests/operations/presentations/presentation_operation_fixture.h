#pragma once
// The presentation operations' fixture: the operation fixture, a record
// "prsnt_test" (id 0, no triggers) started inside a full-screen host as
// the running presentation, and a resource manager of the test's own whose
// only mesh, "track", stands in for every named mesh the factories copy.

#include <memory>

#include "operations/operation_fixture.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/widget_container.h"
#include "ui/window_stack/presentation.h"

namespace zyn::operations {

class PresentationOperationTest : public OperationTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads the record again with these flags and starts it.
    void restart_with_flags(int32_t flags);
    // Runs a creating operation into reg0, which starts at 77; reg0 after.
    int64_t create(uint32_t opcode, std::initializer_list<int64_t> operands);
    [[nodiscard]] ui::Widget& overlay(int32_t id) const { return *m_presentation.get_overlay(id); }
    // A material of the test's resource manager.
    resources::Material& add_material(const char* name);

    static constexpr int64_t kUntouched = 77;

    ui::WidgetContainer m_host{core::EngineString("host")};
    ui::Presentation m_presentation;

private:
    resources::ResourceManager m_resources;
};

}  // namespace zyn::operations
