// The human visual of a troop: which meshes its equipment puts in which
// slots, over the Sample module's skin and a few item meshes of the test's.

#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "core/files/text_file_reader.h"
#include "resources/characters/agent_visual.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "resources/files/record_lookups.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_fixture.h"
#include "core/context/game_context.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/statement.h"
#include "script/items/item_kind.h"
#include "script/triggers/trigger_context.h"
#include "support/seam_guard.h"
#include "script/loading/module_file_frame.h"
#include "support/file_text.h"
#include "support/source_dir.h"

namespace zyn::resources {

namespace {

// Item meshes: a small box each, at the height of what they cover; item
// kinds need the horse skeleton once skeletons exist; the label banner's
// meshes are there, so no fallback warning is spent here.
const char* const kItemMeshes = R"(
mesh helmet_full
  box -0.12 -0.12 1.5  0.12 0.12 1.85
end
mesh cap_leather
  box -0.11 -0.11 1.7  0.11 0.11 1.85
end
mesh mail_shirt
  box -0.22 -0.12 0.8  0.22 0.12 1.5
end
mesh robe
  box -0.22 -0.12 0.3  0.22 0.12 1.5
end
mesh boots_L
  box -0.15 -0.06 0  -0.05 0.06 0.4
end
mesh boots_R
  box 0.05 -0.06 0  0.15 0.06 0.4
end
mesh shoes_leather
  box -0.15 -0.06 0  0.15 0.06 0.1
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
mesh axe_a
  box -0.02 0 0  0.1 0.7 0.02
end
mesh axe_a_carry
  box -0.02 0 0  0.1 0.7 0.03
end
mesh bow_a
  box -0.02 0 0  0.02 1.2 0.02
end
mesh troop_label_banner
  box -0.1 0 0  0.1 0.01 0.1
end
mesh troop_label_banner_hl
  box -0.1 0 0  0.1 0.01 0.1
end
skeleton skel_horse
  bone -1 root  0  1 0 0  0 1 0  0 0 1  0 0 0
end
)";

// One row of the item table below. SetUp writes each row as a text record and loads it with the
// item reader, so the kinds pass through the same parsing as a module's items.
struct ItemRecord {
    const char* id;
    // The mesh of the item as worn or held. For boots and gloves that come in pairs only the L
    // mesh is named here; the build has to find the R one itself.
    const char* mesh;
    uint64_t flags;
    uint64_t capabilities = 0;      // bits 28..34: the carry code
    const char* carried = nullptr;  // the carried (sheathed) variation
};

constexpr uint64_t kCarryAtHip = 1ull << 28;   // carry code 1: carry-slot class 1
constexpr uint64_t kCarryOnBack = 3ull << 28;  // carry code 3: carry-slot class 7
// The mesh context sits in the bits from 60 up of the word that follows a mesh name. The cast
// comes before the shift because a 32-bit value cannot be shifted by 60.
constexpr uint64_t kCarriedContext = static_cast<uint64_t>(script::kItemMeshCarried) << 60;

// Item kinds 0.. in this order.
enum TestItem : int32_t {
    kFullHelm,
    kLeatherCap,
    kMailShirt,
    kRobe,
    kPairedBoots,
    kShoes,
    kGloves,
    kSword,
    kAxe,
    kBow
};
// Rows must stand in TestItem order: SetUp writes them as they come and the tests name kinds by
// enumerator, so kSword, 7, has to be the eighth row. Bit 24 depends on the item type: on head
// armour it keeps the hair, on body armour it leaves out the trousers.
const ItemRecord kItems[] = {
    {"itm_full_helm", "helmet_full", script::kItemTypeHeadArmor | 1ull << 31},
    {"itm_leather_cap", "cap_leather", script::kItemTypeHeadArmor | 1ull << 24},
    {"itm_mail_shirt", "mail_shirt", script::kItemTypeBodyArmor},
    {"itm_robe", "robe", script::kItemTypeBodyArmor | 1ull << 24},
    {"itm_boots", "boots_L", script::kItemTypeFootArmor},
    {"itm_shoes", "shoes_leather", script::kItemTypeFootArmor},
    {"itm_gloves", "gloves_L", script::kItemTypeHandArmor},
    {"itm_sword", "sword_a", script::kItemTypeOneHanded, kCarryAtHip, "sword_a_carry"},
    {"itm_axe", "axe_a", script::kItemTypeOneHanded, kCarryAtHip, "axe_a_carry"},
    {"itm_bow", "bow_a", script::kItemTypeBow, kCarryOnBack},
};

// Gives each test a small world of its own: the Sample skin, the item meshes above and the kinds
// of kItems. Skins and item kinds are global, so SetUp puts the current skins aside and TearDown
// brings them back and clears the kinds. A test fills the inputs with wear(), then calls build()
// and looks at the slots.
class AgentVisualTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        // Done before the first ASSERT below: a failed ASSERT leaves SetUp early, yet TearDown
        // still runs and swaps back whatever is held here.
        m_saved_skins.swap(face_params().skins);
        m_saved_skin_count = face_params().skin_count;
        const std::string skins = test_support::read_file_text(
            test_support::source_dir() + "/tools/game_resources/Modules/Sample/Resource/sample_skins.txt");
        ASSERT_TRUE(read_brf(brf_bytes(skins), "sample_skins.brf"));
        ASSERT_TRUE(read_brf(brf_bytes(kItemMeshes), "items.brf"));
        // Binding and sorting wait until both mesh files are read, so that they cover the skin's
        // meshes and the items' alike.
        manager->bind_mesh_materials();
        manager->sort_meshes();

        const std::string skins_path = write_file("skins.txt",
                                                  test_support::read_file_text(test_support::source_dir() +
                                                                               "/game/Modules/Sample/skins.txt"));
        core::TextFileReader skins_reader;
        ASSERT_TRUE(skins_reader.open(core::EngineString(skins_path.c_str())));
        // The header is consumed first, so that load_skins starts at the skins themselves.
        script::read_file_header(skins_reader);
        load_skins(skins_reader);

        std::ostringstream items;
        items << std::size(kItems) << '\n';
        for (const ItemRecord& item : kItems) {
            // The number after the names counts the meshes that follow: 2 for the sword and the
            // axe, which have a carried variation, 1 for the rest. It must agree with the lines
            // written next, or the reader loses its place.
            items << item.id << " Item Items " << (item.carried ? 2 : 1) << "\n " << item.mesh << " 0\n";
            if (item.carried)
                items << ' ' << item.carried << ' ' << kCarriedContext << '\n';
            // All items share the same figures. Among them 4, 10 and 2 are the head, body and leg
            // armour: four worn pieces add up to 16, 40 and 8, which the rebuilding test expects.
            // Changing them here changes the totals there.
            items << item.flags << ' ' << item.capabilities << " 10 0 1.0 100 4 10 2 0 0 0 0 0 0 0 0\n0\n0\n";
        }
        const std::string items_path = write_file("items.txt", items.str());
        core::TextFileReader item_reader;
        ASSERT_TRUE(item_reader.open(core::EngineString(items_path.c_str())));
        script::read_item_kinds(item_reader, 3);
        // Needs the kinds just read and the skeleton at the end of kItemMeshes, so it comes after
        // both.
        look_up_item_kind_skeletons();

        inputs.skin = 0;
        inputs.face_key_1.set_hair(0);
        inputs.face_key_1.set_beard(0);
        // Both face keys are equal, so the hair and beard expected by the tests do not depend on
        // which key the build reads.
        inputs.face_key_2 = inputs.face_key_1;
        inputs.skeleton = manager->find_skeleton(core::EngineString("skel_human"));
    }
    void TearDown() override
    {
        // The visual goes first, while the skins, the item kinds and the resources its meshes were
        // built from are still there.
        m_slots.reset();
        script::clear_item_kinds();
        // The swap leaves the test's own skins in m_saved_skins, where they stay until the fixture
        // itself is destroyed.
        face_params().skins.swap(m_saved_skins);
        face_params().skin_count = m_saved_skin_count;
        face_params().reset_face();
        ResourceTest::TearDown();
    }

    // Puts an item kind, with modifier 0, in an equipment slot; -1 empties the slot. Nothing shows
    // until the next build() or update_agent_item_meshes().
    void wear(int32_t item_slot, int32_t item)
    {
        inputs.items[static_cast<size_t>(item_slot)] = script::ItemSlot(item, 0);
    }
    // Builds into the same VisualSlots each time, so a later call starts from what the last one
    // left, and a reference returned earlier sees the new state.
    VisualSlots& build()
    {
        build_human_visual(*m_slots, inputs);
        return *m_slots;
    }
    // As a std::string, so that EXPECT_EQ compares the characters and not pointers. An empty slot
    // gives an empty name.
    static std::string name(const VisualSlots& slots, int32_t slot) { return slots.name_of(slot); }

    AgentVisualInputs inputs;

private:
    // Held by pointer so that TearDown can destroy it before the resources; a plain member would
    // live until the fixture's end.
    std::unique_ptr<VisualSlots> m_slots = std::make_unique<VisualSlots>();
    std::vector<std::unique_ptr<Skin>> m_saved_skins;
    int32_t m_saved_skin_count = 0;
};

}  // namespace

TEST_F(AgentVisualTest, ABareTroopShowsItsSkinInTheSlots)
{
    const VisualSlots& slots = build();
    struct Case {
        int32_t slot;
        const char* name;
        VisualAttachment attachment;
        // The bone the mesh hangs on, -1 where the attachment is not to a single bone.
        int32_t bone;
    };
    const Case cases[] = {
        {kSlotHead, "skin_head", VisualAttachment::bone, kHeadBone},
        {kSlotBeard, "beard_full", VisualAttachment::bone, kHeadBone},
        {kSlotHair, "hair_short", VisualAttachment::bone, kHeadBone},
        {kSlotHelmet, "", VisualAttachment::none, -1},
        {kSlotBody, "body_man", VisualAttachment::whole_body, -1},
        {kSlotTrousers, "", VisualAttachment::none, -1},
        {kSlotLeftCalf, "calf_l", VisualAttachment::bone, kLeftCalfBone},
        {kSlotRightCalf, "calf_r", VisualAttachment::bone, kRightCalfBone},
        {kSlotCombined, "", VisualAttachment::none, -1},
        {kSlotLeftHand, "hand_L", VisualAttachment::bone, kLeftHandBone},
        {kSlotRightHand, "hand_R", VisualAttachment::bone, kRightHandBone},
        {kSlotLabelBanner, "troop_label_banner", VisualAttachment::entity, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(name(slots, c.slot), c.name) << "slot " << c.slot;
        EXPECT_EQ(slots.slots[static_cast<size_t>(c.slot)].attachment, c.attachment) << "slot " << c.slot;
        EXPECT_EQ(slots.slots[static_cast<size_t>(c.slot)].bone, c.bone) << "slot " << c.slot;
    }
    // The head hangs on its bone scaled by 0.95; the banner is hidden, the rest shown.
    EXPECT_NEAR(slots.slots[kSlotHead].mesh->get_mesh(0, 0)->local_frame.s.x, 0.95f, 1e-6f);
    EXPECT_EQ(slots.slots[kSlotLabelBanner].mesh->visibility_mask(), 0u);
    EXPECT_EQ(slots.slots[kSlotBody].mesh->visibility_mask(), 0xFFFFu);
}

TEST_F(AgentVisualTest, EquipmentFillsAndEmptiesTheSlots)
{
    struct Case {
        const char* what;
        int32_t head, body, foot, hands;  // item kinds, -1 none
        // Only the slots listed are checked; the others may hold anything.
        std::vector<std::pair<int32_t, const char*>> slots;
    };
    const Case cases[] = {
        {"a helmet with bit 31 empties head, hair and beard",
         kFullHelm,
         -1,
         -1,
         -1,
         {{kSlotHead, ""}, {kSlotBeard, ""}, {kSlotHair, ""}, {kSlotHelmet, "helmet_full"}}},
        {"a cap that shows the hair keeps the face",
         kLeatherCap,
         -1,
         -1,
         -1,
         {{kSlotHead, "skin_head"}, {kSlotHair, "hair_short"}, {kSlotHelmet, "cap_leather"}}},
        {"a body item without bit 24 adds the trousers",
         -1,
         kMailShirt,
         -1,
         -1,
         {{kSlotBody, "mail_shirt"}, {kSlotTrousers, "def_trousers"}}},
        {"a body item with bit 24 needs none", -1, kRobe, -1, -1, {{kSlotBody, "robe"}, {kSlotTrousers, ""}}},
        {"boots ending in L merge into slot 8",
         -1,
         -1,
         kPairedBoots,
         -1,
         {{kSlotLeftCalf, ""}, {kSlotRightCalf, ""}, {kSlotCombined, "combined"}}},
        {"other boots are one whole-body mesh in slot 6",
         -1,
         -1,
         kShoes,
         -1,
         {{kSlotLeftCalf, "shoes_leather"}, {kSlotRightCalf, ""}, {kSlotCombined, ""}}},
        {"gloves name their sides", -1, -1, -1, kGloves, {{kSlotLeftHand, "gloves_L"}, {kSlotRightHand, "gloves_R"}}},
        {"taking everything off shows the skin again",
         -1,
         -1,
         -1,
         -1,
         {{kSlotHead, "skin_head"},
          {kSlotHelmet, ""},
          {kSlotBody, "body_man"},
          {kSlotTrousers, ""},
          {kSlotLeftCalf, "calf_l"},
          {kSlotRightCalf, "calf_r"},
          {kSlotLeftHand, "hand_L"}}},
    };
    // One visual through all the cases: each rebuild starts from the last.
    for (const Case& c : cases) {
        // All four places are set in every case, so -1 takes off what the case before wore. That
        // is how the shoes, coming right after the paired boots, also prove that the combined slot
        // is emptied again.
        wear(kItemHead, c.head);
        wear(kItemBody, c.body);
        wear(kItemFoot, c.foot);
        wear(kItemHands, c.hands);
        const VisualSlots& slots = build();
        for (const auto& [slot, expected] : c.slots)
            EXPECT_EQ(name(slots, slot), expected) << c.what << ", slot " << slot;
    }
}

TEST_F(AgentVisualTest, PairedBootsAreBoundToTheCalfBones)
{
    wear(kItemFoot, kPairedBoots);
    const VisualSlots& slots = build();
    const MetaMesh* combined = slots.slots[kSlotCombined].mesh;
    // A fatal check, as the lines below read through the pointer. The same goes for the size,
    // since both boots are then indexed.
    ASSERT_NE(combined, nullptr);
    ASSERT_EQ(combined->lod_lists[0].size(), 2u);
    EXPECT_EQ(slots.slots[kSlotCombined].attachment, VisualAttachment::whole_body);
    // Each boot follows its calf bone whole.
    EXPECT_EQ(combined->lod_lists[0][0]->bone_count, kLeftCalfBone + 1);
    // Bones count from zero, so a mesh bound to bone i needs a bone_count of i + 1. The left boot
    // comes first in the list, the right one second.
    EXPECT_EQ(combined->lod_lists[0][1]->bone_count, kRightCalfBone + 1);
}

TEST_F(AgentVisualTest, RebuildingWithTheSameEquipmentKeepsEverySlot)
{
    wear(kItemHead, kLeatherCap);
    wear(kItemBody, kMailShirt);
    wear(kItemFoot, kShoes);
    wear(kItemHands, kGloves);
    const VisualSlots& slots = build();
    // Compares the mesh pointers, not the names: a slot cleared and filled again with an equal
    // mesh would keep its name but could not pass as untouched.
    std::array<const MetaMesh*, kVisualSlotCount> before{};
    for (int32_t i = 0; i < kVisualSlotCount; ++i)
        before[static_cast<size_t>(i)] = slots.slots[static_cast<size_t>(i)].mesh;
    // The result is not needed: slots refers to the same object and shows the second build.
    build();
    for (int32_t i = 0; i < kVisualSlotCount; ++i)
        EXPECT_EQ(slots.slots[static_cast<size_t>(i)].mesh, before[static_cast<size_t>(i)]) << "slot " << i;
    // Armour adds up over head, body, hands and feet.
    EXPECT_EQ(slots.head_armor, 16);
    // Read after two builds, so this also shows that the sums start afresh: if they ran on, the
    // body armour would be 80 instead of 40.
    EXPECT_EQ(slots.body_armor, 40);
    EXPECT_EQ(slots.leg_armor, 8);
}

TEST_F(AgentVisualTest, WeaponsHangInHandAndAtTheirCarryPlaces)
{
    wear(0, kSword);
    wear(1, kAxe);  // the same carry place as the sword
    wear(2, kBow);  // no sheath: the bow itself hangs on the back
    VisualSlots& slots = build();
    update_agent_item_meshes(slots, inputs);
    struct Case {
        int32_t slot;
        const char* name;
        int32_t bone;
    };
    // Weapon place i has its held mesh in slot 9 + i and its carried one in slot 17 + i: the axe
    // in place 1 fills 10 and 18. Slot 12 is empty because place 3 holds nothing, slot 19 because
    // the bow has no carried mesh. Until the carried items are placed, the sheaths are on bone 0.
    for (const Case& c :
         {Case{9, "sword_a", kRightItemBone}, Case{10, "axe_a", kRightItemBone}, Case{11, "bow_a", kRightItemBone},
          Case{12, "", -1}, Case{17, "sword_a_carry", 0}, Case{18, "axe_a_carry", 0}, Case{19, "", -1}}) {
        EXPECT_EQ(name(slots, c.slot), c.name) << "slot " << c.slot;
        EXPECT_EQ(slots.slots[static_cast<size_t>(c.slot)].bone, c.bone) << "slot " << c.slot;
    }
    // Works on the meshes update_agent_item_meshes put in the slots, so it has to follow that
    // call.
    place_carried_items(slots, inputs);
    // Last slot first: the axe takes the hip, the sword's sheath is hidden; the bow moves to its place.
    EXPECT_EQ(slots.slots[18].mesh->visibility_mask(), 0xFFFFu);
    EXPECT_EQ(slots.slots[17].mesh->visibility_mask(), 0u);
    const script::ItemCarryFrame back = script::find_item_kind(kBow)->get_carry_frame();
    EXPECT_EQ(slots.slots[11].bone, back.bone);
    EXPECT_TRUE(slots.slots[11].frame.equals(back.frame));
    // Keeps the comparison above meaningful: were the carry frame the default one, a bow that was
    // never moved could match it too.
    EXPECT_FALSE(back.frame.equals(core::Position{}));

    // Unchanged weapons keep their meshes; a weapon taken away empties its three slots.
    const MetaMesh* sword = slots.slots[9].mesh;
    // Only the axe goes. The sword's pointer was taken before, to show that its neighbour's
    // removal does not rebuild it.
    wear(1, -1);
    update_agent_item_meshes(slots, inputs);
    EXPECT_EQ(slots.slots[9].mesh, sword);
    EXPECT_EQ(name(slots, 10), "");
    EXPECT_EQ(name(slots, 18), "");
}

namespace {

constexpr uint32_t kDressingOperation = 9001;  // stands in for the item's dressing scripts

// Notes, for each dressing operation the item triggers run, the item the
// trigger context names and the slot code of the trigger parameters.
class DressingLog final : public script::OperationExecutor {
public:
    struct Run {
        int32_t code;
        int32_t item_kind;
        int32_t modifier;
        int64_t slot_code;
        // Lets EXPECT_EQ compare whole vectors of runs, order and number included.
        bool operator==(const Run&) const = default;
    };
    // Does not look at the statement, so any operation run while the log is installed is noted.
    // The context and the registers are copied at once, since they describe the trigger running at
    // this moment.
    script::OperationResult run_operation(const script::Statement&, int64_t*, int32_t trigger_code, bool) override
    {
        const script::TriggerContext& context = script::trigger_context();
        runs.push_back({trigger_code, context.current_item_kind, context.current_item_modifier,
                        core::script_registers().trigger_params[2]});
        return script::OperationResult::kTrue;
    }
    std::vector<Run> runs;
};

// Hangs a trigger with a single statement on the item kind, so each firing adds exactly one entry
// to the log. It has to be added before build(), and goes away with the kinds in TearDown.
void add_dressing_trigger(int32_t item)
{
    script::SimpleTrigger trigger;
    // A negative interval is the code of an event, not a time; the same -50 reaches the log as
    // trigger_code.
    trigger.interval = -50.0f;
    script::Statement statement;
    statement.opcode_word = kDressingOperation;
    trigger.block.statements.assign(1, statement);
    (void)script::get_item_kind(item).triggers.add(trigger);
}

// The modifier fills the top byte of the slot's word: 5 becomes 0x05000000. The cast comes first,
// so that a modifier of 128 or more does not shift into a sign bit.
uint32_t with_modifier(int32_t modifier) { return static_cast<uint32_t>(modifier) << 24; }

}  // namespace

// The item trigger -50 that dresses each new worn mesh sees which item and
// modifier it dresses, with the slot code of the mesh.
TEST_F(AgentVisualTest, TheDressingTriggerSeesTheItemAndItsModifier)
{
    add_dressing_trigger(kLeatherCap);
    add_dressing_trigger(kMailShirt);
    add_dressing_trigger(kGloves);
    DressingLog log;
    // Declared after the log, so the guard ends before the log it points to is destroyed.
    test_support::SeamGuard<script::OperationExecutor> executor{script::operation_executor_seam(), &log};
    inputs.items[kItemHead] = script::ItemSlot(kLeatherCap, with_modifier(5));
    inputs.items[kItemBody] = script::ItemSlot(kMailShirt, with_modifier(0));
    inputs.items[kItemHands] = script::ItemSlot(kGloves, with_modifier(42));
    build();
    using Run = DressingLog::Run;
    // Head, body and hands are dressed in this order, with slot codes 4, 5 and 7. The gloves
    // appear twice because they are two meshes, left and right, and each is dressed on its own
    // with the same code.
    EXPECT_EQ(log.runs,
              (std::vector<Run>{
                  {-50, kLeatherCap, 5, 4}, {-50, kMailShirt, 0, 5}, {-50, kGloves, 42, 7}, {-50, kGloves, 42, 7}}));
}

}  // namespace zyn::resources
