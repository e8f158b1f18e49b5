#include "windows/presentations/presentation_windows_fixture.h"

#include <memory>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "core/files/text_file_reader.h"
#include "script/records/presentation_kind.h"
#include "support/test_statements.h"
#include "ui/widgets/image_button.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"
#include "windows/presentations/presentation_window.h"
#include "windows/presentations/quick_battle_window.h"

namespace zyn::windows {

void PresentationWindowsTest::SetUp()
{
    ScriptTest::SetUp();
    script::clear_presentations();
    ui::WindowStack& stack = ui::window_stack();
    for (int32_t id = 0; id < ui::kWindowIdCount; ++id)
        stack.register_window(id, std::make_unique<StandInWindow>(id, openings));
    stack.register_window(ui::WindowId::presentation, std::make_unique<PresentationWindow>());
    stack.register_window(ui::WindowId::quick_battle, std::make_unique<QuickBattleWindow>());
    campaign::set_game(std::make_unique<campaign::Game>());
    campaign::game_flow().reset();
    campaign::game_flow().requests = 0;
}

void PresentationWindowsTest::TearDown()
{
    ui::WindowStack& stack = ui::window_stack();
    while (!stack.ids().empty())
        stack.pop();
    stack.delete_game_windows();
    campaign::set_game(nullptr);
    campaign::game_flow().reset();
    campaign::game_flow().requests = 0;
    script::clear_presentations();
    ScriptTest::TearDown();
}

void PresentationWindowsTest::read_presentations(const std::vector<std::string>& names)
{
    std::string text = "presentationsfile version 1\n" + std::to_string(names.size()) + "\n";
    for (const std::string& name : names) {
        // The 2 counts the trigger blocks that follow, so adding a trigger means raising it.
        text += name + " 0 0\n2\n";
        text += "-60\n" + script::block_text({{script::kTestTrace, {60}}});
        text += "-62\n" +
                script::block_text({{script::kTestTrace, {62}}, {script::kTestTrace, {test_support::reg(0)}}});
    }
    core::TextFileReader reader;
    open_text(reader, text);
    script::read_presentations(reader);
}

int32_t PresentationWindowsTest::add_middle_button(ui::Presentation& presentation)
{
    auto button = std::make_unique<ui::ImageButton>();
    // The centre is 0.4 + 0.2 / 2 = 0.5 across and 0.3 + 0.1 / 2 = 0.35 up, which is
    // kButtonCentre; change them together.
    button->set_position(core::Vec2(0.4f, 0.3f));
    button->set_extent(core::Vec2(0.2f, 0.1f));
    return presentation.add_overlay(std::move(button));
}

void PresentationWindowsTest::push_pending(int32_t kind, int32_t argument)
{
    campaign::game()->push_pending_screen(kind, argument);
}

std::vector<int32_t> PresentationWindowsTest::pending_kinds()
{
    std::vector<int32_t> kinds;
    if (const campaign::Game* game = campaign::game()) {
        for (const campaign::PendingScreen& screen : game->screen_stack)
            kinds.push_back(screen.kind);
    }
    return kinds;
}

}  // namespace zyn::windows
