// The module list and the choice of the module to run: folder order and
// the reversal, the registry value and --module.

#include "app/module_list.h"

#include "app/app_fixture.h"
#include "app/module_selection.h"
#include "core/user/registry_store.h"

#include <gtest/gtest.h>

namespace zyn::app {

namespace {

// Converts to standard strings, so a whole list can be compared in one expectation and gtest can
// print it when it differs.
std::vector<std::string> as_strings(const std::vector<core::EngineString>& names)
{
    std::vector<std::string> out;
    for (const core::EngineString& name : names)
        out.emplace_back(name.c_str());
    return out;
}

TEST(ModuleListOrderTest, WorkshopItemsFirstThenLocalModulesReversed)
{
    WorkshopItem siege;
    siege.title = "Siege";
    const std::vector<core::EngineString> local = {core::EngineString("Alpha"), core::EngineString("Beta")};
    EXPECT_EQ(as_strings(build_module_names(local, {siege}, 32)),
              (std::vector<std::string>{"Siege (Steam Workshop)", "Beta", "Alpha"}));

    // Local modules claim their places first: 31 of them leave one of the 32 slots for Workshop
    // items, although those stand at the front of the list. The reversal then puts M00 last.
    std::vector<core::EngineString> many;
    for (int i = 0; i < 31; ++i)
        many.push_back(core::EngineString::format("M%02d", i));
    WorkshopItem second;
    second.title = "Late";
    const std::vector<std::string> capped = as_strings(build_module_names(many, {siege, second}, 32));
    ASSERT_EQ(capped.size(), 32u);
    EXPECT_EQ(capped.front(), "Siege (Steam Workshop)");  // the one free slot; "Late" is left out
    EXPECT_EQ(capped.back(), "M00");
}

class ModuleChoiceTest : public AppFixture {
protected:
    // An empty module.ini is enough, because a folder counts as a module by having the file,
    // whatever it contains.
    void add_module(const std::string& name) const { write_game_file("Modules/" + name + "/module.ini", ""); }
};

TEST_F(ModuleChoiceTest, FoldersWithModuleIniAreListedInReverseOrder)
{
    add_module("Alpha");
    add_module("Beta");
    write_game_file("Modules/Gamma/readme.txt", "no module.ini here");
    write_game_file("Modules/file.txt", "");
    Application& application = make_application();
    ASSERT_EQ(application.module_count, 2);
    EXPECT_STREQ(application.module_names[0].c_str(), "Beta");
    EXPECT_STREQ(application.module_names[1].c_str(), "Alpha");
    // The test states no choice of its own, so the first name of the reversed list becomes the
    // current module.
    EXPECT_STREQ(core::module_selection().current_module_name.c_str(), "Beta");
    EXPECT_STREQ(core::module_selection().module_path.c_str(), "Modules\\Beta\\");
    EXPECT_FALSE(core::module_selection().module_is_workshop_item);
}

TEST_F(ModuleChoiceTest, AtMost32LocalModules)
{
    for (int i = 0; i < 40; ++i)
        add_module(core::EngineString::format("Mod%02d", i).c_str());
    Application& application = make_application();
    ASSERT_EQ(application.module_count, 32);
    // The limit applies before the reversal: Mod00 to Mod31 are kept and then turned round, so the
    // list starts with Mod31 and not Mod39.
    EXPECT_STREQ(application.module_names[0].c_str(), "Mod31");
    EXPECT_STREQ(application.module_names[31].c_str(), "Mod00");
}

TEST_F(ModuleChoiceTest, RegistryValueChoosesAnExistingModule)
{
    struct Case {
        const char* value;
        const char* module;
        const char* path;
        bool workshop;
    };
    // Beta is the fallback in each refused case, being first in the reversed list. The Alpha case
    // shows that an accepted value overrides that position.
    const Case cases[] = {
        {"Alpha", "Alpha", "Modules\\Alpha\\", false},
        {"Gamma", "Beta", "Modules\\Beta\\", false},  // a folder without module.ini is ignored
        {"Nowhere", "Beta", "Modules\\Beta\\", false},
        {"../Alpha", "Beta", "Modules\\Beta\\", false},
        // A Workshop title that no listed item has is as unknown as a missing folder.
        {"Realm (Steam Workshop)", "Beta", "Modules\\Beta\\", false},
    };
    add_module("Alpha");
    add_module("Beta");
    write_game_file("Modules/Gamma/readme.txt", "");
    for (const Case& c : cases) {
        core::write_registry_string("last_module_kaldrin", core::EngineString(c.value));
        // The choice is made while the application is set up, so the old one is destroyed and a
        // new one made after each registry write.
        app.reset();
        make_application();
        EXPECT_STREQ(core::module_selection().current_module_name.c_str(), c.module) << c.value;
        EXPECT_STREQ(core::module_selection().module_path.c_str(), c.path) << c.value;
        EXPECT_EQ(core::module_selection().module_is_workshop_item, c.workshop) << c.value;
    }
}

TEST_F(ModuleChoiceTest, NoModulesLeavesAnEmptyName)
{
    Application& application = make_application();
    EXPECT_EQ(application.module_count, 0);
    EXPECT_STREQ(core::module_selection().current_module_name.c_str(), "");
    // The path is the Modules folder, the name and a closing backslash. An empty name therefore
    // leaves two backslashes in a row.
    EXPECT_STREQ(core::module_selection().module_path.c_str(), "Modules\\\\");
}

TEST_F(ModuleChoiceTest, CommandLineModuleReplacesTheChoiceByTheSameRules)
{
    add_module("Alpha");
    add_module("Beta");
    Application& application = make_application();
    ASSERT_STREQ(core::module_selection().current_module_name.c_str(), "Beta");

    // A reference to the application's own vector, so the item pushed further down is visible
    // through it as well.
    const std::vector<WorkshopItem>& items = application.workshop_items;
    for (const char* unknown : {"Missing", "..", "Siege (Steam Workshop)", " (Steam Workshop)"})
        EXPECT_FALSE(select_module_by_name(core::EngineString(unknown), items)) << unknown;
    // A refused name must leave the earlier selection as it was, both the name and the Workshop
    // flag.
    EXPECT_STREQ(core::module_selection().current_module_name.c_str(), "Beta");
    EXPECT_FALSE(core::module_selection().module_is_workshop_item);

    ASSERT_TRUE(select_module_by_name(core::EngineString("Alpha"), items));
    // Selecting sets the name and the Workshop flag; the path is brought in line by this separate
    // call, so it has to follow each successful selection before module_path is read.
    update_module_path(application);
    EXPECT_STREQ(core::module_selection().module_path.c_str(), "Modules\\Alpha\\");

    WorkshopItem item;
    item.title = "Siege";
    item.install_folder = "/workshop/123";
    application.workshop_items.push_back(item);
    // The same name was refused above while no such item was listed. Now it matches, and the
    // suffix is dropped from the stored name, leaving "Siege".
    ASSERT_TRUE(select_module_by_name(core::EngineString("Siege (Steam Workshop)"), items));
    update_module_path(application);
    EXPECT_STREQ(core::module_selection().current_module_name.c_str(), "Siege");
    EXPECT_TRUE(core::module_selection().module_is_workshop_item);
    // A Workshop item runs from its install folder, with the closing backslash added, and not from
    // a folder under Modules.
    EXPECT_STREQ(core::module_selection().module_path.c_str(), "/workshop/123\\");
}

}  // namespace

}  // namespace zyn::app
