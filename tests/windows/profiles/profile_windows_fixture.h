#pragma once
// The profile window's and the face generator's tests: three troops (the
// player, a man and a woman for the profiles' previews), one skin of three
// face textures and four deform keys in place of the module's, a profile set
// and a profiles.dat of the test's own home, the Sample module's layout
// variables, the real message, profile and face generator windows in their
// slots and a stand-in that notes its opening in every other slot, all
// driven through the real window stack and UI manager by the window harness.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/game_variables.h"
#include "core/files/key_value_text.h"
#include "core/random/crt_random.h"
#include "network/profiles/player_profile.h"
#include "network/profiles/profiles_file.h"
#include "platform/fs/file_system.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"
#include "support/source_dir.h"
#include "support/temp_home.h"
#include "support/window_harness.h"
#include "ui/widget.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/face/face_generator_window.h"
#include "windows/profiles/profile_window.h"

namespace zyn::windows {

constexpr int32_t kProfileTestTroops = 3;
constexpr int32_t kProfileTestMan = 1;    // gender 0 + 1
constexpr int32_t kProfileTestWoman = 2;  // gender 1 + 1

// Adds its id to a list it holds by reference, so the list must outlive the window. The fixture's
// TearDown deletes the windows while that list still exists.
class ProfileTestStandIn final : public ui::GameWindow {
public:
    ProfileTestStandIn(int32_t id, std::vector<int32_t>& opened) : m_id(id), m_opened(opened) {}
    void create() override { m_opened.push_back(m_id); }
    [[nodiscard]] bool is_top_level() const override { return true; }

private:
    int32_t m_id;
    std::vector<int32_t>& m_opened;
};

class ProfileWindowsTest : public script::RecordTest {
protected:
    void SetUp() override
    {
        RecordTest::SetUp();
        std::string records;
        const char* names[kProfileTestTroops] = {"Player", "Man", "Woman"};
        for (int32_t i = 0; i < kProfileTestTroops; ++i) {
            script::TroopText text;
            text.id = "trp_" + std::string(names[i]);
            text.name = names[i];
            text.plural = names[i];
            records += text.text();
        }
        load_troops(records, kProfileTestTroops);
        // The first words become 0x100, 0x200 and 0x300, so a face taken from one troop can be
        // told from the other two.
        for (int32_t i = 0; i < kProfileTestTroops; ++i)
            script::get_troop(i).face_key_1 = {0x100u * static_cast<uint64_t>(i + 1), 0, 0, 0};

        // Skins are held by unique_ptr and cannot be copied, so they are swapped out. The member
        // starts empty, which leaves the shared list empty for the single test skin.
        m_saved_skins.swap(resources::face_params().skins);
        m_saved_skin_count = resources::face_params().skin_count;
        auto skin = std::make_unique<resources::Skin>();
        skin->face_textures.resize(3);
        skin->hair_textures.assign(1, core::EngineString("hair"));
        skin->face_keys.resize(4);
        resources::face_params().skins.push_back(std::move(skin));
        resources::face_params().skin_count = 1;
        m_saved_rand = core::crt_rand_state();

        m_saved_profiles = network::player_profiles();
        network::player_profiles() = network::ProfileSet();

        m_saved_variables = config::game_variables();
        config::game_variables().clear();
        // If the layout cannot be read, the test body is skipped but TearDown still runs. All the
        // state it restores has been kept by this point.
        ASSERT_TRUE(core::load_key_value_text(
            core::EngineString((test_support::source_dir() + "/game/Modules/Sample/game_variables.txt").c_str()),
            config::game_variables()));
        ui::WindowStack& stack = ui::window_stack();
        for (int32_t id = 0; id < ui::kWindowIdCount; ++id)
            stack.register_window(id, std::make_unique<ProfileTestStandIn>(id, opened));
        stack.register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
        stack.register_window(ui::WindowId::profile, std::make_unique<ProfileWindow>());
        stack.register_window(ui::WindowId::face_generator, std::make_unique<FaceGeneratorWindow>());
    }
    void TearDown() override
    {
        ui::WindowStack& stack = ui::window_stack();
        // The stack is emptied while its windows still exist, and they are deleted before the
        // state they used is put back.
        while (!stack.ids().empty())
            stack.pop();
        stack.delete_game_windows();
        config::game_variables() = m_saved_variables;
        network::player_profiles() = m_saved_profiles;
        core::crt_set_rand_state(m_saved_rand);
        resources::face_params().skins.swap(m_saved_skins);
        resources::face_params().skin_count = m_saved_skin_count;
        // Comes after the swap and the count, so that it selects from the restored skins and not
        // from the test's own.
        resources::face_params().set_skin(0);
        RecordTest::TearDown();
    }

    static FaceGeneratorWindow& face_window()
    {
        return *dynamic_cast<FaceGeneratorWindow*>(ui::window_stack().window(ui::WindowId::face_generator));
    }
    static ProfileWindow& profile_window()
    {
        return *dynamic_cast<ProfileWindow*>(ui::window_stack().window(ui::WindowId::profile));
    }
    static MessageWindow* top_message()
    {
        ui::WindowStack& stack = ui::window_stack();
        // The empty check must come first, since back() on an empty list is undefined. A message
        // window lower in the stack also gives null.
        return stack.ids().empty() || stack.ids().back() != ui::window_slot(ui::WindowId::message)
                   ? nullptr
                   : dynamic_cast<MessageWindow*>(stack.window(ui::WindowId::message));
    }
    void click(const ui::Widget* widget)
    {
        ASSERT_NE(widget, nullptr);
        // The extents are relative to the position: a widget at x 0.4 with extents 0 to 0.2 is
        // clicked at 0.5. A null widget fails the test but leaves only this helper, so the caller
        // goes on.
        harness.click(widget->position + (widget->extent_min + widget->extent_max) * 0.5f);
    }
    // A null widget counts as not usable, so a test can ask this of a button the window has not
    // built.
    static bool usable(const ui::Widget* widget)
    {
        return widget && (widget->state & (ui::Widget::kHiddenState | ui::Widget::kDisabledState)) == 0;
    }
    // Changes the set in memory only; profiles_on_disk() shows the profile once something has
    // written the file.
    void add_profile(const char* name, int32_t gender, const resources::FaceKey& face)
    {
        network::PlayerProfile profile(name, gender);
        profile.face_key = face;
        network::player_profiles().profiles.push_back(profile);
    }
    // The profiles the file of the test's home holds now.
    static network::ProfileSet profiles_on_disk()
    {
        network::ProfileSet set;
        (void)network::read_profiles_file(set, network::profiles_file_path());
        return set;
    }

    // Declared before the harness, so it is built first and destroyed after it.
    test_support::TempHome home;
    std::vector<int32_t> opened;
    test_support::WindowHarness harness;

private:
    std::vector<std::unique_ptr<resources::Skin>> m_saved_skins;
    int32_t m_saved_skin_count = 0;
    uint32_t m_saved_rand = 0;
    network::ProfileSet m_saved_profiles;
    core::KeyValueMap m_saved_variables;
};

}  // namespace zyn::windows
