// Figures as entities of a scene, over the Sample module's skin and
// skeletons: where the entity's animator carries each slot's mesh, what a
// rebuild takes away, a horse's body, the first pose, and the items the
// override list puts in place of the troop's own.

#include "scene/entities/agent_visual_entity.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "resources/animation/anim_range.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "resources/files/record_lookups.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_fixture.h"
#include "scene/entities/entity.h"
#include "scene/rendering/tableau_scene.h"
#include "scene/scene.h"
#include "script/items/item_kind.h"
#include "script/loading/module_file_frame.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"
#include "support/file_text.h"
#include "support/source_dir.h"

namespace zyn::scene {

namespace {

// Text that brf_bytes turns into a mesh file, one box per mesh given by two opposite corners. The
// tests look at the names and not at the shapes. Items name just the _L half of a pair, yet the _R
// half has to be here as well: the troop test expects gloves_R in the right hand's slot. No item
// names the banner meshes; they are here for the figure's label slot.
const char* const kItemMeshes = R"(
mesh helmet_full
  box -0.12 -0.12 1.5  0.12 0.12 1.85
end
mesh mail_shirt
  box -0.22 -0.12 0.8  0.22 0.12 1.5
end
mesh boots_L
  box -0.15 -0.06 0  -0.05 0.06 0.4
end
mesh boots_R
  box 0.05 -0.06 0  0.15 0.06 0.4
end
mesh gloves_L
  box -0.36 -0.04 0.9  -0.29 0.04 1.0
end
mesh gloves_R
  box 0.29 -0.04 0.9  0.36 0.04 1.0
end
mesh sword_a
  box -0.02 0 0  0.02 0.9 0.02
end
mesh sword_a_carry
  box -0.03 0 0  0.03 0.9 0.03
end
mesh horse_brown
  box -0.3 -1 0.8  0.3 1 1.6
end
mesh troop_label_banner
  box -0.1 0 0  0.1 0.01 0.1
end
mesh troop_label_banner_hl
  box -0.1 0 0  0.1 0.01 0.1
end
)";

// One row of the items file that SetUp writes. A null carried gives the item a single mesh;
// otherwise a second mesh line follows, marked with kCarriedContext.
struct ItemRecord {
    const char* id;
    const char* mesh;
    uint64_t flags;
    uint64_t capabilities = 0;
    const char* carried = nullptr;
};

constexpr uint64_t kCarryAtHip = 1ull << 28;
// The context sits in the top four bits of the 64-bit word written after a mesh name. The cast has
// to come before the shift, since shifting a 32-bit value by 60 is undefined.
constexpr uint64_t kCarriedContext = static_cast<uint64_t>(script::kItemMeshCarried) << 60;
// Not zero, so that the horse case of the override test can tell hit points taken from the item
// kind from the 0 that a plain slot would have.
constexpr int32_t kItemHitPoints = 55;

// Each value is the row of the same item in kItems and, once the file is read, its item kind
// number. A new item must be added at the same place in both, or the tests will dress the figure
// in the wrong thing.
enum TestItem : int32_t { kFullHelm, kMailShirt, kPairedBoots, kGloves, kSword, kHorse };
const ItemRecord kItems[] = {
    {"itm_full_helm", "helmet_full", script::kItemTypeHeadArmor},
    {"itm_mail_shirt", "mail_shirt", script::kItemTypeBodyArmor},
    {"itm_boots", "boots_L", script::kItemTypeFootArmor},
    {"itm_gloves", "gloves_L", script::kItemTypeHandArmor},
    {"itm_sword", "sword_a", script::kItemTypeOneHanded, kCarryAtHip, "sword_a_carry"},
    {"itm_horse", "horse_brown", script::kItemTypeHorse},
};

// Fatal error hook for the death test. _Exit runs no destructors or exit handlers and need not
// flush streams, so the message is flushed by hand first. Code 42 tells this exit from an ordinary
// failure.
void print_fatal_and_exit(const core::EngineString& message)
{
    std::fprintf(stderr, "<fatal>%s</fatal>\n", message.c_str());
    std::fflush(stderr);
    std::_Exit(42);
}

// Loads a small game into the process-wide tables: skeletons and meshes, then skins, item kinds
// and one troop. Tests dress troop 0 with wear, build the figure with create, and then look at the
// entity, its animator and the slots. As those tables outlive a test, TearDown has to empty or
// restore them.
class AgentVisualEntityTest : public resources::ResourceTest {
protected:
    void SetUp() override
    {
        resources::ResourceTest::SetUp();
        // The member starts empty, so the swap both keeps the skins loaded so far and leaves an
        // empty list for load_skins. TearDown swaps them back.
        m_saved_skins.swap(resources::face_params().skins);
        m_saved_skin_count = resources::face_params().skin_count;
        const std::string resources = test_support::source_dir() + "/tools/game_resources/Modules/Sample/Resource/";
        ASSERT_TRUE(read_brf(brf_bytes(test_support::read_file_text(resources + "sample_skeletons.txt")),
                             "sample_skeletons.brf"));
        ASSERT_TRUE(
            read_brf(brf_bytes(test_support::read_file_text(resources + "sample_skins.txt")), "sample_skins.brf"));
        ASSERT_TRUE(read_brf(brf_bytes(kItemMeshes), "items.brf"));
        // Run once after the last of the three files, so that the item meshes are covered along
        // with the skins.
        manager->bind_mesh_materials();
        manager->sort_meshes();

        core::TextFileReader skins;
        ASSERT_TRUE(skins.open(core::EngineString(
            write_file("skins.txt",
                       test_support::read_file_text(test_support::source_dir() + "/game/Modules/Sample/skins.txt"))
                .c_str())));
        // Moves the reader past the header, which load_skins does not get to see. The item and
        // troop texts below are written without one and start at their count.
        script::read_file_header(skins);
        resources::load_skins(skins);

        // Writes the count, then for each item its name line with the number of meshes, the mesh
        // lines, the line of stats and two lines of zero. The sword, for example, gives "itm_sword
        // Item Items 2", then " sword_a 0" and " sword_a_carry" with the carried context. The mesh
        // count must agree with the lines that follow, or the reader loses its place.
        std::ostringstream items;
        items << std::size(kItems) << '\n';
        for (const ItemRecord& item : kItems) {
            items << item.id << " Item Items " << (item.carried ? 2 : 1) << "\n " << item.mesh << " 0\n";
            if (item.carried)
                items << ' ' << item.carried << ' ' << kCarriedContext << '\n';
            items << item.flags << ' ' << item.capabilities << " 10 0 1.0 100 4 10 2 0 " << kItemHitPoints
                  << " 0 0 0 0 0 0\n0\n0\n";
        }
        core::TextFileReader item_reader;
        ASSERT_TRUE(item_reader.open(core::EngineString(write_file("items.txt", items.str()).c_str())));
        script::read_item_kinds(item_reader, 3);
        resources::look_up_item_kind_skeletons();

        // One troop of the Sample's skin, with hair and a beard.
        resources::FaceKey face;
        // Zero is a real choice here and does not mean bare: the troop test expects hair_short and
        // beard_full from it.
        face.set_hair(0);
        face.set_beard(0);
        script::TroopText troop;
        // Both face keys get the same words, so the figure's face does not depend on which of the
        // two is used.
        for (size_t i = 0; i < face.words.size(); ++i)
            troop.face_key_1[i] = troop.face_key_2[i] = face.words[i];
        core::TextFileReader troop_reader;
        ASSERT_TRUE(troop_reader.open(core::EngineString(write_file("troops.txt", "1\n" + troop.text()).c_str())));
        script::read_troops(troop_reader, 2);
        ASSERT_EQ(script::troop_count(), 1);

        walk.anim = manager->find_skeleton_anim(core::EngineString("anim_human_walk"));
        horse_walk.anim = manager->find_skeleton_anim(core::EngineString("anim_horse_walk"));
        ASSERT_NE(walk.anim, nullptr);
        ASSERT_NE(horse_walk.anim, nullptr);
        // With 1.2 s per cycle, the 0.1 s step taken at creation puts the channel at 0.1 / 1.2,
        // about 0.083, which the troop test checks.
        walk.duration = horse_walk.duration = 1.2f;
        walk.last_frame = horse_walk.last_frame = 32;
    }
    void TearDown() override
    {
        // The scene goes first, while the item kinds, the skins and the animation ranges that its
        // figures refer to still exist.
        scene.reset();
        script::clear_troops();
        script::clear_item_kinds();
        // Puts the earlier skins back. The skins of this test land in m_saved_skins and are freed
        // with the fixture.
        resources::face_params().skins.swap(m_saved_skins);
        resources::face_params().skin_count = m_saved_skin_count;
        resources::face_params().reset_face();
        resources::ResourceTest::TearDown();
    }

    // Changes troop 0 in the global table. It has to be called before create, which dresses the
    // figure from the troop as it stands then.
    static void wear(int32_t slot, int32_t item)
    {
        script::get_troop(0).equipment[static_cast<size_t>(slot)] = script::ItemSlot(item, 0);
    }

    // Builds the figure in the fixture's scene and fills the fixture's slots, so a test should
    // create one figure. The second number is a troop or, for a horse, an item kind. The channel
    // keeps the address of the sequence, which must therefore outlive the entity; null is allowed.
    // Action 7 is there to be found again in the fatal error's text.
    Entity& create(int32_t agent, int32_t troop_or_horse, const resources::AnimRange* sequence)
    {
        AgentVisualRequest request;
        request.agent = agent;
        request.troop_or_horse = troop_or_horse;
        request.frame.origin = {3.0f, 4.0f, 0.0f, 0.0f};
        request.action = 7;
        request.first_sequence = sequence;
        return *create_agent_visual_entity(*scene, request, slots);
    }

    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    resources::VisualSlots slots;
    resources::AnimRange walk;
    resources::AnimRange horse_walk;

private:
    std::vector<std::unique_ptr<resources::Skin>> m_saved_skins;
    int32_t m_saved_skin_count = 0;
};

// Compares addresses, so another mesh of the same name does not count. This proves that the slot
// and the animator share one mesh.
bool in_whole_body_list(const resources::SkeletonAnimator& animator, const resources::MetaMesh* mesh)
{
    for (const auto& held : animator.whole_body_meshes()) {
        if (held.get() == mesh)
            return true;
    }
    return false;
}

// The same test on the entity's own list, whose meshes are not carried by the animator. The label
// banner is looked for here.
bool in_entity_list(const Entity& entity, const resources::MetaMesh* mesh)
{
    for (const auto& held : entity.meta_meshes) {
        if (held.get() == mesh)
            return true;
    }
    return false;
}

// A tableau's figure takes the override flags and items of the current tableau scene.
TEST_F(AgentVisualEntityTest, ATableauFigureWearsTheScenesOverrideItems)
{
    wear(resources::kItemBody, kMailShirt);
    EXPECT_EQ(tableau_add_figure(AgentVisualRequest{}), nullptr) << "no tableau scene";
    tableau_push_scene();
    // The mask has the head's bit alone. The helmet therefore comes from the override list, where
    // the sword is passed over because it does not fit the head, while the body still comes from
    // the troop.
    tableau_set_override_flags(1u << resources::kItemHead);
    ASSERT_TRUE(tableau_add_override_item(kSword));
    ASSERT_TRUE(tableau_add_override_item(kFullHelm));
    AgentVisualRequest request;
    request.troop_or_horse = 0;
    request.first_sequence = &walk;
    ASSERT_NE(tableau_add_figure(request), nullptr);
    const TableauScene& tableau = *current_tableau_scene();
    ASSERT_EQ(tableau.figure_slots.size(), 1u);
    EXPECT_STREQ(tableau.figure_slots[0]->name_of(resources::kSlotHelmet), "helmet_full");
    EXPECT_STREQ(tableau.figure_slots[0]->name_of(resources::kSlotBody), "mail_shirt")
        << "not taken from the overrides";
    // The scene has not been updated since the figure was added, so its entity is still waiting in
    // the pending list.
    EXPECT_EQ(tableau.scene->pending_entities.size(), 1u);
    // Tableau scenes form a stack shared by the whole process, so this one must be taken off again
    // for the tests that follow. The tableau reference is not to be used after it.
    tableau_pop_scene();
}

}  // namespace

TEST_F(AgentVisualEntityTest, ATroopsEntityCarriesEachSlotWhereTheSlotSays)
{
    wear(resources::kItemBody, kMailShirt);
    wear(resources::kItemFoot, kPairedBoots);
    wear(resources::kItemHands, kGloves);
    wear(0, kSword);
    Entity& entity = create(0, 0, &walk);

    resources::SkeletonAnimator* animator = agent_visual_animator(entity);
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->skeleton(), nullptr);
    EXPECT_EQ(animator->skeleton()->name, "skel_human");
    struct Case {
        int32_t slot;
        const char* name;
        int32_t bone;  // -1: the whole-body list
    };
    // The one sword fills two slots: its plain mesh at the right item bone and its carried mesh at
    // bone 0. Meshes that bend with the body go to the whole-body list, while head, hair, beard
    // and hands each hang from a single bone.
    const Case cases[] = {
        {resources::kSlotHead, "skin_head", resources::kHeadBone},
        {resources::kSlotBeard, "beard_full", resources::kHeadBone},
        {resources::kSlotHair, "hair_short", resources::kHeadBone},
        {resources::kSlotBody, "mail_shirt", -1},
        {resources::kSlotTrousers, "def_trousers", -1},
        {resources::kSlotCombined, "combined", -1},
        {resources::kSlotLeftHand, "gloves_L", resources::kLeftHandBone},
        {resources::kSlotRightHand, "gloves_R", resources::kRightHandBone},
        {resources::kSlotFirstWeapon, "sword_a", resources::kRightItemBone},
        {resources::kSlotFirstCarried, "sword_a_carry", 0},
    };
    for (const Case& c : cases) {
        const resources::MetaMesh* mesh = slots.slots[static_cast<size_t>(c.slot)].mesh;
        ASSERT_NE(mesh, nullptr) << "slot " << c.slot;
        EXPECT_EQ(mesh->name, c.name) << "slot " << c.slot;
        if (c.bone < 0)
            EXPECT_TRUE(in_whole_body_list(*animator, mesh)) << "slot " << c.slot;
        else
            EXPECT_TRUE(animator->is_attached_to_bone(c.bone, mesh)) << "slot " << c.slot;
    }
    // The carried sword hangs at its carry frame; the banner is the entity's own, hidden.
    const script::ItemCarryFrame carry = script::find_item_kind(kSword)->get_carry_frame();
    EXPECT_TRUE(slots.slots[resources::kSlotFirstCarried].mesh->local_frame.equals(carry.frame));
    EXPECT_TRUE(in_entity_list(entity, slots.slots[resources::kSlotLabelBanner].mesh));
    EXPECT_EQ(slots.slots[resources::kSlotLabelBanner].mesh->visibility_mask(), 0u);

    // The entity: hidden from mode-2 reflections, bounds that hold any first pose, a man's shadow.
    EXPECT_EQ(entity.flags, kEntityNoReflectionInMode2);
    EXPECT_FLOAT_EQ(entity.get_frame().origin.x, 3.0f);
    EXPECT_FLOAT_EQ(entity.get_frame().origin.y, 4.0f);
    EXPECT_FLOAT_EQ(entity.bounds.center.z, 1.1f);
    EXPECT_FLOAT_EQ(entity.bounds.radius, 100000.0f);
    // The centre's 1.1 plus the radius of 100000. Floats of this size lie about 0.008 apart, so
    // the comparison is a coarse one here.
    EXPECT_FLOAT_EQ(entity.bounds.max.z, 100001.1f);
    EXPECT_FLOAT_EQ(entity.shadow_radius, 1.1f);
    EXPECT_FLOAT_EQ(animator->bone(0).follow_rate, 0.5f);
    // Channel 0 plays the action's first sequence at full weight, one step of 0.1 s in.
    const resources::AnimChannel& channel = animator->channel(0);
    EXPECT_EQ(channel.anim, walk.anim);
    // The channel points at the fixture's own range and not at a copy, so the addresses must
    // match.
    EXPECT_EQ(channel.range, &walk);
    EXPECT_FLOAT_EQ(channel.weight, 1.0f);
    EXPECT_NEAR(channel.progress, 0.1f / 1.2f, 1e-5f);
}

TEST_F(AgentVisualEntityTest, RebuildingTakesAwayWhatWasTakenOffAndKeepsTheRest)
{
    wear(resources::kItemHead, kFullHelm);
    wear(resources::kItemBody, kMailShirt);
    Entity& entity = create(0, 0, nullptr);
    resources::SkeletonAnimator& animator = *agent_visual_animator(entity);
    const resources::MetaMesh* helmet = slots.slots[resources::kSlotHelmet].mesh;
    const resources::MetaMesh* head = slots.slots[resources::kSlotHead].mesh;
    ASSERT_NE(helmet, nullptr);
    EXPECT_TRUE(animator.is_attached_to_bone(resources::kHeadBone, helmet));
    // Taken while the shirt is on, so it is 2; the rebuild below is measured against it.
    const size_t whole_body_before = animator.whole_body_meshes().size();  // body and trousers

    // The inputs are filled by hand and not from the troop, who still wears the shirt. An item
    // left out of them counts as taken off, and the skeleton must be passed along again.
    resources::AgentVisualInputs inputs;
    inputs.skeleton = animator.skeleton();
    inputs.items[resources::kItemHead] = script::ItemSlot(kFullHelm, 0);
    build_agent_visual(entity, slots, inputs, AgentVisualMode::human);
    // Equal addresses show that an unchanged slot keeps its mesh, where an equal name would also
    // pass for a mesh built anew.
    EXPECT_EQ(slots.slots[resources::kSlotHelmet].mesh, helmet);
    EXPECT_EQ(slots.slots[resources::kSlotHead].mesh, head);
    // Without the shirt: the skin's body in its place and no trousers.
    EXPECT_EQ(std::string(slots.name_of(resources::kSlotBody)), "body_man");
    EXPECT_EQ(slots.slots[resources::kSlotTrousers].mesh, nullptr);
    // body_man takes the place of mail_shirt, which leaves the count as it was, and the trousers
    // go: 2 becomes 1. A shirt left behind in the list would show up here as 2.
    EXPECT_EQ(animator.whole_body_meshes().size(), whole_body_before - 1);
    EXPECT_TRUE(in_whole_body_list(animator, slots.slots[resources::kSlotBody].mesh));

    inputs.items[resources::kItemHead] = script::ItemSlot();
    build_agent_visual(entity, slots, inputs, AgentVisualMode::human);
    EXPECT_EQ(slots.slots[resources::kSlotHelmet].mesh, nullptr);
    // Looks through all the bones and compares names, so the old helmet pointer, which may be dead
    // after the rebuild, is not needed.
    for (int32_t b = 0; b < animator.bone_count(); ++b) {
        for (const resources::MetaMesh* attached : animator.bone(b).attachments)
            EXPECT_EQ(attached->name.equals_cstr("helmet_full"), false) << "bone " << b;
    }
}

TEST_F(AgentVisualEntityTest, AHorseIsItsItemsBodyOnTheHorseSkeleton)
{
    // kHorse is an item kind here, not a troop number; the body mesh and the skeleton both come
    // from that item.
    Entity& entity = create(-1, kHorse, &horse_walk);
    resources::SkeletonAnimator& animator = *agent_visual_animator(entity);
    ASSERT_NE(animator.skeleton(), nullptr);
    EXPECT_EQ(animator.skeleton()->name, "skel_horse");
    EXPECT_EQ(std::string(slots.name_of(resources::kSlotBody)), "horse_brown");
    EXPECT_TRUE(in_whole_body_list(animator, slots.slots[resources::kSlotBody].mesh));
    EXPECT_EQ(animator.whole_body_meshes().size(), 1u);
    for (const int32_t slot :
         {resources::kSlotHead, resources::kSlotHair, resources::kSlotLeftHand, resources::kSlotLabelBanner})
        EXPECT_EQ(slots.slots[static_cast<size_t>(slot)].mesh, nullptr) << "slot " << slot;
    // Its neck and legs lag behind; all armour is the horse's.
    const float rates[] = {0.2f, 0.25f, 0.25f, 0.3f};
    // Bones 4 to 7 map to entries 0 to 3, so bone 4 has 0.2 and bone 7 has 0.3.
    for (int32_t b = 4; b < 8; ++b)
        EXPECT_FLOAT_EQ(animator.bone(b).follow_rate, rates[b - 4]) << "bone " << b;
    EXPECT_EQ(slots.head_armor, 10);
    EXPECT_EQ(slots.leg_armor, 10);
    EXPECT_FLOAT_EQ(entity.shadow_radius, 2.1f);
    EXPECT_EQ(animator.channel(0).anim, horse_walk.anim);
}

TEST_F(AgentVisualEntityTest, AnAnimationOfAnotherSkeletonEndsTheProgram)
{
    // EXPECT_EXIT runs the block in a child process, so neither the hook nor the exit touches the
    // other tests. The horse's walk on a human skeleton raises the error, and the 7 in the pattern
    // is the action number set by create.
    EXPECT_EXIT(
        {
            core::set_fatal_error_hook(&print_fatal_and_exit);
            create(0, 0, &horse_walk);
        },
        ::testing::ExitedWithCode(42), "<fatal>.*Incorrect skeleton type for anim 7 at creation\\.");
}

TEST_F(AgentVisualEntityTest, OverrideItemsReplaceTheTroopsOwnWhereTheMaskSays)
{
    wear(resources::kItemBody, kMailShirt);
    wear(resources::kItemHead, kFullHelm);
    const script::Troop& troop = script::get_troop(0);
    // Bit n of the mask hands equipment slot n over to the override list. A kind of -1 means no
    // item, both in the result and in the lists, and after is the list as the call must leave it.
    struct Case {
        const char* what;
        int32_t slot;
        uint32_t mask;
        std::vector<int32_t> overrides;
        bool consume;
        int32_t kind;
        int32_t hit_points;
        std::vector<int32_t> after;
    };
    // In the first case the troop and the list offer the same shirt, so the proof is that the list
    // stays unspent although consume is set. In the second, -1 and the sword are passed over and
    // the helmet is taken. In the third, the first helmet turns into -1 and the second stays. In
    // the fourth, the troop's own shirt is not used as a fallback.
    const Case cases[] = {
        {"mask bit clear: the troop's own",
         resources::kItemBody,
         1u << resources::kItemHead,
         {kMailShirt},
         true,
         kMailShirt,
         0,
         {kMailShirt}},
        {"the first override that fits",
         resources::kItemHead,
         1u << resources::kItemHead,
         {-1, kSword, kFullHelm},
         false,
         kFullHelm,
         0,
         {-1, kSword, kFullHelm}},
        {"a used override is spent",
         resources::kItemHead,
         1u << resources::kItemHead,
         {kFullHelm, kFullHelm},
         true,
         kFullHelm,
         0,
         {-1, kFullHelm}},
        {"nothing fits: no item",
         resources::kItemBody,
         1u << resources::kItemBody,
         {kSword, kHorse},
         true,
         -1,
         0,
         {kSword, kHorse}},
        {"a horse comes with its hit points",
         resources::kItemHorse,
         1u << resources::kItemHorse,
         {kHorse},
         false,
         kHorse,
         kItemHitPoints,
         {kHorse}},
    };
    for (const Case& c : cases) {
        // The call may write -1 into the list, so each case works on a copy.
        std::vector<int32_t> overrides = c.overrides;
        const script::ItemSlot chosen = choose_visual_item(troop, c.slot, c.mask, overrides, c.consume);
        EXPECT_EQ(chosen.kind, c.kind) << c.what;
        // Hit points are compared for the horse alone; the 0 in the other rows is not checked.
        if (c.kind == kHorse) {
            EXPECT_EQ(chosen.get_hit_points(), c.hit_points) << c.what;
        }
        EXPECT_EQ(overrides, c.after) << c.what;
    }
}

}  // namespace zyn::scene
