// A skin's last value, the bone masks' operations' refusals, and the
// material copy's refusal, through the extension set.

#include <gtest/gtest.h>

#include <memory>

#include "core/files/current_module.h"
#include "core/files/module_data_files.h"
#include "extension/extension_fixture.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_host.h"

namespace zyn::extension {

namespace {

class SkinSkeletonOperationsTest : public ExtensionTest {};

TEST_F(SkinSkeletonOperationsTest, ASkinsLastValueIsSetAfterItsCheck)
{
    resources::FaceParams& faces = resources::face_params();
    // The skin list is global. The test counts on the two skins added next having the ids 0 and 1,
    // so it stops if any are left over.
    ASSERT_TRUE(faces.skins.empty());
    faces.skins.push_back(std::make_unique<resources::Skin>());
    faces.skins.push_back(std::make_unique<resources::Skin>());
    // The count is kept apart from the list and has to be set to match it. With 2 skins, id 2 is
    // the first refused.
    script::script_record_counts().skins = 2;
    ASSERT_TRUE(run(script::kOpSetSkinValue, {1, 44}));
    // The value goes to the second entry of skin 1 only. The two checks below guard its
    // neighbours, the entry before it and the same entry of skin 0.
    EXPECT_EQ(faces.skins[1]->extra_values[1], 44);
    EXPECT_EQ(faces.skins[1]->extra_values[0], 0);
    EXPECT_EQ(faces.skins[0]->extra_values[1], 0);
    ASSERT_TRUE(run(script::kOpSetSkinValue, {2, 9}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Skin ID: 2"));
    // Leaves the shared list empty again, as the assertion at the top needs on another run.
    faces.skins.clear();
}

TEST_F(SkinSkeletonOperationsTest, BoneMasksRefuseABadBoneSilentlyAndAnUnknownSkeletonByName)
{
    context().string_registers[1] = "skel_dragon";
    // The arguments are the name's register, the bone and the mode. Bone 64 and mode 4 are each
    // the first value out of range, and they are turned away before the skeleton is looked up, so
    // nothing is logged.
    ASSERT_TRUE(run(script::kOpSetSkeletonBoneMasks, {1, 64, 1}));
    ASSERT_TRUE(run(script::kOpSetSkeletonBoneMasks, {1, 3, 4}));
    EXPECT_TRUE(log_lines().empty()) << "a bone or mode out of range does nothing";
    // Bone 63 and mode 3 are the highest accepted, so this call gets as far as the lookup and
    // fails on the name.
    ASSERT_TRUE(run(script::kOpSetSkeletonBoneMasks, {1, 63, 3}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Failed to get skeleton model skel_dragon"));
    clear_log();
    ASSERT_TRUE(run(script::kOpClearSkeletonBoneMasks, {1}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Failed to get skeleton model skel_dragon"));
}

TEST_F(SkinSkeletonOperationsTest, AMaterialCopyNamesTheMaterialThatIsMissing)
{
    context().string_registers[1] = "no such target";
    context().string_registers[2] = "no source";
    // Both names are unknown, so the message also shows which one is looked up first.
    ASSERT_TRUE(run(script::kOpCopyMaterialShading, {1, 2}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid material no_such_target")) << "the target's name first, blanks as _";
}

TEST_F(SkinSkeletonOperationsTest, AReloadRefusesANameOutsideTheModuleAndAMissingFile)
{
    core::module_selection().module_path = core::EngineString((m_home.path() + "/Modules/Sample/").c_str());
    // A copy of the current file name, taken before the calls, to compare with after each refusal.
    const core::EngineString kept = core::module_data_files().item_kinds_file;
    struct Case {
        const char* name;
        const char* message;
    };
    // The first two names are refused for their path, one climbing out and one naming a subfolder.
    // The third is a plain name that passes this check and fails because the file is not there.
    const Case cases[] = {
        {"../../troops.txt", "SCRIPT ERROR: ../../troops.txt is not a file of the module's folder"},
        {"sub/items.txt", "SCRIPT ERROR: sub/items.txt is not a file of the module's folder"},
        {"missing_items.txt", "missing_items.txt"},
    };
    for (const Case& c : cases) {
        clear_log();
        context().string_registers[1] = c.name;
        // The first argument, 1, asks for the name in string register 1 to be used as the new file
        // name. The troops call below passes 0 and so ignores the name in that register.
        ASSERT_TRUE(run(script::kOpReloadItemKinds, {1, 1}));
        EXPECT_TRUE(logged(c.message)) << c.name;
        EXPECT_EQ(core::module_data_files().item_kinds_file, kept) << "a refused name is not kept";
    }
    clear_log();
    ASSERT_TRUE(run(script::kOpReloadTroops, {0, 1})) << "rename 0: the current file, which is not there";
    EXPECT_TRUE(logged("Modules/Sample/troops.txt"));
    // The module path is global and points into this test's own folder, so it is cleared at the
    // end.
    core::module_selection().module_path = core::EngineString();
}

}  // namespace

}  // namespace zyn::extension
