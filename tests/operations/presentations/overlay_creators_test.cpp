// The creating operations run by the script machine on a running
// presentation: the widget kind each builds, its text flags, where it is
// placed and which mesh slots it fills; the current container; and what
// happens without a presentation or with operands that fail their checks.

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "operations/presentations/presentation_operation_fixture.h"
#include "script/records/presentation_kind.h"
#include "support/test_statements.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"

namespace zyn::operations {

namespace {

using test_support::reg;

// Which of the slots the factories use (0 main, 3 pressed, 4 normal or handle) hold a mesh.
std::set<int32_t> filled_slots(const ui::Widget& widget)
{
    std::set<int32_t> filled;
    // Only these three slots are asked about, so the set says nothing of a mesh in another slot. A
    // widget with no mesh in any of them gives an empty set, which is what the text and list box
    // cases below expect.
    for (const int32_t slot : {0, 3, 4}) {
        if (widget.mesh(slot))
            filled.insert(slot);
    }
    return filled;
}

// Runs one statement per case on a fresh presentation and checks the widget it leaves as overlay
// 0. The kind numbers are compared as plain integers, so renumbering a widget kind has to be
// matched in the table.
TEST_F(PresentationOperationTest, EachCreatingOperationBuildsItsKindInTheRootWithItsFlagsAndMeshes)
{
    context().string_registers[1] = "Title";
    // Marks a case whose text flags are not compared. No case expects -1 as a real flag value, so
    // the two cannot be confused.
    constexpr int32_t kAnyFlags = -1;
    struct Case {
        const char* what;
        uint32_t opcode;
        std::vector<int64_t> operands;  // after the destination
        int32_t kind;
        int32_t text_flags;  // kAnyFlags: the widget's own
        std::set<int32_t> slots;
    };
    // The flag cases show what is kept and what is added. A text given 0x1c comes out as 0x31c:
    // its own bits plus 0x300. With 0x8000 set, 0x801c gives 0x821c, so 0x200 is still added but
    // 0x100 is not. Both bits of 0x4001 are dropped, leaving 0x300 alone. A button given 0xffff
    // keeps 0x181c and gains 0x200, making 0x1a1c.
    const Case cases[] = {
        {"text, alignment bits kept, wrapping", script::kOpAddTextOverlay, {1, 0x1c}, 0, 0x31c, {}},
        {"text, single line: no wrap", script::kOpAddTextOverlay, {1, 0x801c}, 0, 0x821c, {}},
        {"text, bits outside the mask dropped", script::kOpAddTextOverlay, {1, 0x4001}, 0, 0x300, {}},
        {"button, masked to 0x181c", script::kOpAddButtonOverlay, {1, 0xffff}, 1, 0x1a1c, {}},
        {"slider", script::kOpAddSliderOverlay, {0, 10}, 2, kAnyFlags, {0, 4}},
        {"bar slider", script::kOpAddProgressBarOverlay, {0, 10}, 3, kAnyFlags, {0, 4}},
        {"combo button", script::kOpAddComboButtonOverlay, {}, 5, kAnyFlags, {3, 4}},
        {"simple text box", script::kOpAddSimpleTextBoxOverlay, {}, 6, kAnyFlags, {3, 4}},
        {"text box", script::kOpAddTextBoxOverlay, {}, 7, kAnyFlags, {0}},
        {"medium button", script::kOpAddMediumButtonOverlay, {1}, 10, 0x10, {3, 4}},
        {"inventory button", script::kOpAddInventoryButtonOverlay, {1}, 10, 0x10, {3, 4}},
        {"number box", script::kOpAddNumberBoxOverlay, {0, 10}, 11, kAnyFlags, {}},
        {"list box", script::kOpAddListBoxOverlay, {}, 12, kAnyFlags, {}},
        {"combo label", script::kOpAddComboLabelOverlay, {}, 14, kAnyFlags, {}},
    };
    for (const Case& c : cases) {
        // Each case needs an empty presentation, because the checks below expect the id 0 and a
        // count of exactly one overlay.
        restart_with_flags(0);
        // The case before left a 0 here, which would pass for this case's id if the operation
        // stored nothing, so the register is first set to a marker.
        context().registers[0] = kUntouched;
        // The destination goes in as a register reference and the case's operands follow as plain
        // numbers. The statement is put together by hand because the operands are in a vector,
        // while the fixture's run takes an initializer list.
        test_support::TestStatement source{c.opcode, {reg(0)}};
        source.operands.insert(source.operands.end(), c.operands.begin(), c.operands.end());
        // The return value is dropped: the destination register and the built widget show the
        // outcome.
        static_cast<void>(script::execute_operation(test_support::to_statement(source), m_locals, 0, false));
        ASSERT_EQ(context().registers[0], 0) << c.what << ": the first overlay's id";
        ASSERT_EQ(m_presentation.overlay_count(), 1) << c.what;
        const ui::Widget& made = overlay(0);
        EXPECT_EQ(made.get_kind(), c.kind) << c.what;
        if (c.text_flags != kAnyFlags) {
            EXPECT_EQ(made.text_flags, static_cast<uint32_t>(c.text_flags)) << c.what;
        }
        // No container was chosen since the restart, so the new overlay must be directly in the
        // root.
        EXPECT_EQ(made.parent, m_presentation.root) << c.what;
        EXPECT_EQ(filled_slots(made), c.slots) << c.what;
    }
}

// Calls the presentation's own factories rather than going through statements, so null meshes can
// be passed and no mesh or item kind records are needed.
TEST_F(PresentationOperationTest, ImageFactoriesWrapTheirTextUnlessTheRecordAsksForSingleLines)
{
    struct Case {
        int32_t record_flags;
        uint32_t text_flags;
    };
    // The two rows differ by 0x100 alone: the record's no-wrap flag takes away that bit, while
    // 0x200 stays in both.
    for (const Case& c : {Case{0, 0x300u}, Case{script::kPresentationNoWrapText, 0x200u}}) {
        restart_with_flags(c.record_flags);
        const int32_t mesh = m_presentation.add_mesh_overlay(nullptr);
        const int32_t button = m_presentation.add_image_button_overlay(nullptr, nullptr);
        const int32_t check = m_presentation.add_check_box_overlay(nullptr, nullptr);
        const int32_t item = m_presentation.add_item_mesh_overlay(0, 0);
        // Four factories have run since the restart, so ids 0 to 3 are taken and the item mesh
        // must be the last of them.
        ASSERT_EQ(item, 3);
        for (const int32_t id : {mesh, button, check, item})
            EXPECT_EQ(overlay(id).text_flags, c.text_flags) << "record flags " << c.record_flags << ", overlay " << id;
        // The image button and the check box share kind 9, so the kind alone does not tell a push
        // button from a two-state one.
        EXPECT_EQ(overlay(mesh).get_kind(), 4);
        EXPECT_EQ(overlay(button).get_kind(), 9);
        EXPECT_EQ(overlay(check).get_kind(), 9);
        EXPECT_EQ(overlay(item).get_kind(), 16);
    }
}

TEST_F(PresentationOperationTest, ATextWithAScrollBarIsOnePanelWhoseBarStandsInTheRoot)
{
    context().string_registers[1] = "A long text";
    ASSERT_EQ(create(script::kOpAddTextOverlay, {1, 0x100}), 0);  // a panel to be the container
    // Bit 0x2000 asks for a vertical scroll bar and turns the result into a scroll panel. This
    // one, with id 1, becomes the container for the overlays created next.
    ASSERT_EQ(create(script::kOpAddTextOverlay, {1, 0x2000}), 1);
    ASSERT_EQ(overlay(1).get_kind(), ui::ScrollPanel::kKind);
    ASSERT_TRUE(run(script::kOpSetContainerOverlay, {1}));

    // The same flags again, now inside panel 1. The count of three below shows that neither the
    // bar nor the text inside a panel takes an id of its own, so scripts can go on counting one id
    // per creating statement.
    ASSERT_EQ(create(script::kOpAddTextOverlay, {1, 0x2000}), 2);
    EXPECT_EQ(m_presentation.overlay_count(), 3) << "one overlay for the panel with its text";
    auto& outer = static_cast<ui::ScrollPanel&>(overlay(1));
    auto& inner = static_cast<ui::ScrollPanel&>(overlay(2));
    EXPECT_EQ(inner.parent, outer.content) << "the panel goes into the current container";
    // Index 1 is the vertical bar and index 0 the horizontal one. A panel made with one scroll
    // flag has just that bar, and the other pointer stays null, so code that walks the bars must
    // test each.
    ASSERT_NE(inner.bars[1], nullptr);
    EXPECT_EQ(inner.bars[0], nullptr);
    EXPECT_EQ(inner.bars[1]->parent, m_presentation.root) << "its bar stands in the root";
    EXPECT_EQ(inner.bars[1]->mesh_names[0], core::EngineString("slidebar_new_light"));
    ASSERT_NE(inner.content, nullptr);
    // The string ends up on a text widget inside the panel's content, not on the panel itself.
    ASSERT_EQ(inner.content->children.size(), 1u);
    EXPECT_EQ(inner.content->children[0]->get_text(), core::EngineString("A long text"));

    // Bit 0x80000 asks for the horizontal bar instead, which fills index 0 and uses a different
    // mesh.
    ASSERT_EQ(create(script::kOpAddTextOverlay, {1, 0x80000}), 3);
    const auto& horizontal = static_cast<ui::ScrollPanel&>(overlay(3));
    ASSERT_NE(horizontal.bars[0], nullptr);
    EXPECT_EQ(horizontal.bars[0]->mesh_names[0], core::EngineString("mp_imgame_horizontal_scrollrail_up"));
    EXPECT_EQ(horizontal.bars[1], nullptr);
}

TEST_F(PresentationOperationTest, TheContainerOperationChoosesWhereNewOverlaysGo)
{
    context().string_registers[1] = "x";
    ASSERT_EQ(create(script::kOpAddTextOverlay, {1, 0x2000}), 0);
    ASSERT_EQ(create(script::kOpAddButtonOverlay, {1, 0}), 1);
    // The panel's content pointer is taken once and compared after more overlays have been added,
    // so widgets must keep their addresses while the presentation grows.
    const auto& panel = static_cast<ui::ScrollPanel&>(overlay(0));
    struct Case {
        const char* what;
        int64_t container;
        const ui::Widget* parent;
        int32_t reference;
    };
    // The button case tells the stored reference from its effect: container_overlay becomes 1 as
    // asked, yet the next overlay still goes into the root. Choosing a widget that cannot hold
    // others is therefore not refused; it falls back to the root.
    const Case cases[] = {
        {"a scroll panel: its content", 0, panel.content, 0},
        {"the root", -1, m_presentation.root, -1},
        {"a button is no container: the root", 1, m_presentation.root, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(run(script::kOpSetContainerOverlay, {c.container}));
        EXPECT_EQ(m_presentation.container_overlay, c.reference) << c.what;
        // The overlays pile up in one presentation, so the id differs on each turn and is only
        // required not to be negative.
        const int64_t id = create(script::kOpAddSliderOverlay, {0, 1});
        ASSERT_GE(id, 0) << c.what;
        EXPECT_EQ(overlay(static_cast<int32_t>(id)).parent, c.parent) << c.what;
    }
    clear_log();
    // The last case left the container at 1, so it goes back to the root to give the bad id a
    // known value to leave alone.
    ASSERT_TRUE(run(script::kOpSetContainerOverlay, {-1}));
    // The statement still returns true: a refused id shows in the log, not in the result.
    ASSERT_TRUE(run(script::kOpSetContainerOverlay, {40}));
    EXPECT_TRUE(logged("Invalid Overlay ID: 40"));
    EXPECT_EQ(m_presentation.container_overlay, -1) << "a bad id leaves the container as it was";
}

TEST_F(PresentationOperationTest, WithoutARunningPresentationNoCreatingOperationStoresAnything)
{
    // Stopping comes first, so each statement below meets a presentation that is no longer
    // running.
    m_presentation.stop();
    context().string_registers[1] = "x";
    // Each entry is an opcode with the operands that follow the destination. A new creating
    // operation needs a line here to be covered.
    const std::vector<std::pair<uint32_t, std::vector<int64_t>>> operations = {
        {script::kOpAddTextOverlay, {1, 0}},
        {script::kOpAddMeshOverlay, {0}},
        {script::kOpAddButtonOverlay, {1, 0}},
        {script::kOpAddImageButtonOverlay, {0, 0}},
        {script::kOpAddSliderOverlay, {0, 1}},
        {script::kOpAddProgressBarOverlay, {0, 1}},
        {script::kOpAddComboButtonOverlay, {}},
        {script::kOpAddSimpleTextBoxOverlay, {}},
        {script::kOpAddCheckBoxOverlay, {0, 0}},
        {script::kOpAddTextBoxOverlay, {}},
        {script::kOpAddTableauImageButtonOverlay, {-1, 0, 0}},
        {script::kOpAddTableauMeshOverlay, {-1, 0, 0}},
        {script::kOpAddMediumButtonOverlay, {1}},
        {script::kOpAddInventoryButtonOverlay, {1}},
        {script::kOpAddNumberBoxOverlay, {0, 1}},
        {script::kOpAddListBoxOverlay, {}},
        {script::kOpAddItemMeshOverlay, {0}},
        {script::kOpAddComboLabelOverlay, {}},
    };
    for (const auto& [opcode, operands] : operations) {
        // Set again for each opcode, so that a store by one operation is reported against that one
        // and not against those after it.
        context().registers[0] = kUntouched;
        test_support::TestStatement source{opcode, {reg(0)}};
        source.operands.insert(source.operands.end(), operands.begin(), operands.end());
        static_cast<void>(script::execute_operation(test_support::to_statement(source), m_locals, 0, false));
        EXPECT_EQ(context().registers[0], kUntouched) << "opcode " << opcode;
    }
    EXPECT_EQ(m_presentation.overlay_count(), 0);
}

// Here the presentation is running, so it is the operand check that stops each operation. The
// script's register must keep its old value then, not receive an id.
TEST_F(PresentationOperationTest, OperandsThatFailTheirChecksBuildNothing)
{
    // No mesh, tableau or item kind records are counted; string register 200 does not exist.
    struct Case {
        uint32_t opcode;
        std::vector<int64_t> operands;
        // Compared with the end of a logged line, so whatever the log puts in front of the message
        // does not matter.
        const char* message;
    };
    // A mesh of -1 passes the check in the tableau button case, where the complaint is about
    // tableau 4, whereas -2 is refused as a mesh. In the tableau mesh case it is mesh 2 that gets
    // named.
    const Case cases[] = {
        {script::kOpAddMeshOverlay, {3}, "Invalid Mesh ID: 3"},
        {script::kOpAddImageButtonOverlay, {-2, 0}, "Invalid Mesh ID: -2"},
        {script::kOpAddCheckBoxOverlay, {1, 1}, "Invalid Mesh ID: 1"},
        {script::kOpAddTableauImageButtonOverlay, {-1, 4, 0}, "Invalid Tableau ID: 4"},
        {script::kOpAddTableauMeshOverlay, {2, 0, 0}, "Invalid Mesh ID: 2"},
        {script::kOpAddItemMeshOverlay, {6}, "Invalid Item Kind ID: 6"},
        {script::kOpAddTextOverlay, {200, 0}, "Invalid String Register ID: 200"},
    };
    for (const Case& c : cases) {
        // Without this, a message logged for an earlier case could answer for the present one.
        clear_log();
        context().registers[0] = kUntouched;
        test_support::TestStatement source{c.opcode, {reg(0)}};
        source.operands.insert(source.operands.end(), c.operands.begin(), c.operands.end());
        static_cast<void>(script::execute_operation(test_support::to_statement(source), m_locals, 0, false));
        EXPECT_EQ(context().registers[0], kUntouched) << c.message;
        EXPECT_TRUE(logged(c.message)) << c.message;
    }
    // Counted once after all the cases: none of them may leave a half-built overlay behind.
    EXPECT_EQ(m_presentation.overlay_count(), 0);
}

}  // namespace

}  // namespace zyn::operations
