/*
 * Builds and takes down what the presentation operation tests share: a resource manager, a host
 * widget and one running presentation. SetUp ends in restart_with_flags, which a test can call
 * again for other flags; create then runs one operation against that presentation and reads
 * register 0 back.
 */
#include "operations/presentations/presentation_operation_fixture.h"

#include "resources/meshes/mesh.h"
#include "script/records/presentation_kind.h"
#include "support/test_statements.h"

namespace zyn::operations {

void PresentationOperationTest::SetUp()
{
    OperationTest::SetUp();
    resources::replace_resource_manager(&m_resources);
    auto track = std::make_unique<resources::Mesh>();
    track->name = core::EngineString("track");
    track->resource_owned = true;
    // The list holds raw pointers, so the unique_ptr gives the mesh up here; without release the
    // mesh would be deleted at the end of SetUp and leave a dangling entry.
    m_resources.meshes.push_back(track.release());
    m_host.set_extent(core::Vec2(1.0f, 0.75f));
    restart_with_flags(0);
}

void PresentationOperationTest::TearDown()
{
    m_presentation.stop();
    script::clear_presentations();
    resources::replace_resource_manager(nullptr);
    OperationTest::TearDown();
}

void PresentationOperationTest::restart_with_flags(int32_t flags)
{
    m_presentation.stop();
    // Emptying the records first is what gives the new one id 0, the id checked below and passed
    // to start.
    script::clear_presentations();
    auto kind = std::make_unique<script::PresentationKind>();
    kind->name = core::EngineString("prsnt_test");
    kind->flags = flags;
    ASSERT_EQ(script::add_presentation(std::move(kind)), 0);
    m_presentation.start(m_host, 0);
    ASSERT_EQ(ui::running_presentation(), &m_presentation);
}

resources::Material& PresentationOperationTest::add_material(const char* name)
{
    auto* material = new resources::Material();
    material->name = core::EngineString(name);
    m_resources.materials.push_back(material);
    return *material;
}

int64_t PresentationOperationTest::create(uint32_t opcode, std::initializer_list<int64_t> operands)
{
    context().registers[0] = kUntouched;
    test_support::TestStatement source{opcode, {test_support::reg(0)}};
    source.operands.insert(source.operands.end(), operands.begin(), operands.end());
    static_cast<void>(script::execute_operation(test_support::to_statement(source), m_locals, 0, false));
    return context().registers[0];
}

}  // namespace zyn::operations
