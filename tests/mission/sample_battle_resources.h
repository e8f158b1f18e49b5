#pragma once
// The Sample module's battle data as the program reads it, for the tests
// that play it: its skeletons, skins and battle animations in a fresh
// resource manager that stands in for the program's, and its actions.txt.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "mission/agent/animation/action.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "support/file_text.h"
#include "support/source_dir.h"

namespace zyn::mission {

constexpr int32_t kSampleActionCount = 570;

// Reads the Sample's resource file `name` (.brf) into `resources`; asserted.
inline void read_sample_resource_file(resources::ResourceManager& resources, const char* name)
{
    const std::string path = test_support::source_dir() + "/game/Modules/Sample/Resource/" + name + ".brf";
    const std::optional<std::string> bytes = test_support::read_file_bytes(path);
    ASSERT_TRUE(bytes.has_value()) << path;
    core::EngineString error;
    ASSERT_TRUE(resources.read_resource_file(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(),
                                             core::EngineString(path.c_str()), error))
        << error.c_str();
}

// Fills `resources` and installs it; every step is asserted.
inline void load_sample_battle_data(std::unique_ptr<resources::ResourceManager>& resources)
{
    resources = std::make_unique<resources::ResourceManager>();
    resources::replace_resource_manager(resources.get());
    for (const char* name : {"sample_skeletons", "sample_skins", "sample_battle_anims"}) {
        read_sample_resource_file(*resources, name);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    ASSERT_EQ(load_actions_file(core::EngineString((test_support::source_dir() + "/game/Modules/Sample/").c_str())),
              kSampleActionCount);
}

// The Sample's human skeleton, posed by a fresh two-channel animator that
// the entity takes; the animator, null (with a test failure) without the skeleton.
inline resources::SkeletonAnimator* animate_sample_human(const resources::ResourceManager& resources,
                                                         scene::Entity& entity)
{
    const resources::Skeleton* human = resources.find_skeleton(core::EngineString("skel_human"));
    EXPECT_NE(human, nullptr);
    if (!human)
        return nullptr;
    auto animator = std::make_unique<resources::SkeletonAnimator>();
    animator->bind_skeleton(*human);
    animator->create_channels();
    resources::SkeletonAnimator* posed = animator.get();
    entity.set_animator(std::make_unique<scene::SkeletonEntityAnimator>(std::move(animator)));
    return posed;
}

// The heads' and the items' meshes (blades, bows, arrows) with their
// materials bound, added to the battle data above; asserted.
inline void load_sample_props(resources::ResourceManager& resources)
{
    read_sample_resource_file(resources, "sample_props");
    if (::testing::Test::HasFatalFailure())
        return;
    resources.bind_mesh_materials();
    resources.sort_meshes();
}

// Empties the action table and puts the program's resource manager back.
inline void unload_sample_battle_data(std::unique_ptr<resources::ResourceManager>& resources)
{
    action_table().actions.clear();
    resources::replace_resource_manager(nullptr);
    resources.reset();
}

}  // namespace zyn::mission
