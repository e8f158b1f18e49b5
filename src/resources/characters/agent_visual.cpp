// The human visual: head, hair and beard from the face, then helmet, body,
// trousers, hands or gloves and calves or boots from the equipment. Each
// slot keeps its mesh when the wanted name is already there, so a figure
// whose equipment did not change is rebuilt without freeing anything.

#include "resources/characters/agent_visual.h"

#include "core/context/script_registers.h"
#include "core/text/engine_string.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/characters/face_params.h"
#include "resources/characters/item_picture.h"
#include "resources/characters/skin.h"
#include "resources/files/record_lookups.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "script/interpreter/script_context.h"
#include "script/items/item_kind.h"
#include "script/triggers/trigger_context.h"

namespace zyn::resources {

namespace {

// Item flag bits (64-bit item flags) that change the figure.
constexpr uint64_t kCoversHead = 1ull << 31;      // head or body item: no head, hair or beard
constexpr uint64_t kWholeBodyBits = 0xFull << 8;  // bits 8-11: skinned to the whole body
constexpr uint64_t kBodyHidesHelmet = 1ull << 22;
constexpr uint64_t kNoTrousers = 1ull << 24;     // a body item that needs no trousers
// Shares bit 24 with kNoTrousers. The meaning depends on the item it is read from: this one on a
// head item, the other on a body item.
constexpr uint64_t kHeadShowsHair = 1ull << 24;  // a head item that leaves the hair out
constexpr uint64_t kHeadShowsHairToo = 1ull << 43;
constexpr uint64_t kCoversBeard = 1ull << 36;
constexpr uint64_t kBodyCoversHair = 1ull << 39;
constexpr uint64_t kBodyKeepsSkinBody = 1ull << 40;
constexpr uint64_t kGloveKeepsLeftHand = 1ull << 41;
constexpr uint64_t kGloveKeepsRightHand = 1ull << 42;
constexpr uint64_t kBodyHidesHands = 1ull << 60;

constexpr float kHeadFrameScale = 0.95f;
constexpr float kHandFrameTime = 20.0f;
// Passed in place of a bone index when boots go into the combined mesh without being bound to one
// calf bone.
constexpr int32_t kAppendAsTheyAre = -1;
constexpr uint32_t kVisibleMask = 0xFFFF;
constexpr float kLabelBannerScale = 4.0f;

// The values equal the VisualItemIndex entries of the same items, so a trigger sees one numbering
// for slot codes and item slots.
enum SlotCode : int32_t { kCodeHelmet = 4, kCodeBody = 5, kCodeBoot = 6, kCodeGlove = 7 };

const script::ItemKind* kind_of(const script::ItemSlot& slot) { return slot.is_empty() ? nullptr : slot.find_kind(); }
// Answers true when at least one of the given bits is set, and false for a null item. A test that
// needs several bits together must compare against the whole mask itself.
bool has(const script::ItemKind* item, uint64_t bits) { return item && (item->flags & bits) != 0; }

// Shrinks the three axes and leaves the origin alone. Face meshes and bone-hung helmets both use
// it, so they stay in proportion to each other.
core::Position head_frame()
{
    core::Position frame;
    frame.s = frame.s * kHeadFrameScale;
    frame.f = frame.f * kHeadFrameScale;
    frame.u = frame.u * kHeadFrameScale;
    return frame;
}

std::unique_ptr<MetaMesh> copy_of_mesh(const MetaMesh* mesh) { return mesh ? mesh->create_copy() : nullptr; }

}  // namespace

// Sets up the shared script state before running the triggers, which read their item, agent and
// mesh from there. An item without triggers returns early and leaves that state untouched.
void run_item_mesh_trigger(const script::ItemSlot& slot, int32_t agent, int32_t slot_code, MetaMesh& mesh)
{
    script::ItemKind* item = script::find_item_kind(slot.kind);
    if (!item || item->triggers.count() == 0)
        return;
    script::set_item_picture_target(&mesh);
    script::TriggerContext& target = script::trigger_context();
    target.current_item_kind = slot.kind;
    target.current_item_modifier = slot.get_modifier();
    script::ScriptContext& context = script::script_context();
    context.set_trigger_param(0, -1);
    context.set_trigger_param(1, agent);
    context.set_trigger_param(2, slot_code);
    // A trigger's block may change the item's trigger list: walk it by index.
    for (int32_t i = 0; i < item->triggers.count(); ++i)
        item->triggers.get(i).run(kItemPictureTriggerCode);
}

// Hands out a copy so that baking, morphing and triggers change this figure's mesh and not the one
// the item kind provides. An unknown kind or a missing mesh gives null.
std::unique_ptr<MetaMesh> create_item_mesh_copy(const script::ItemSlot& slot, int32_t context)
{
    script::ItemKind* item = script::find_item_kind(slot.kind);
    MetaMesh* mesh = item ? create_mesh_for_modifier(*item, slot.get_modifier(), context) : nullptr;
    return mesh ? mesh->create_copy() : nullptr;
}

namespace {

// A copy of the item's mesh for its modifier; null when it has none.
std::unique_ptr<MetaMesh> item_mesh(const script::ItemSlot& slot)
{
    return create_item_mesh_copy(slot, script::kItemMeshNormal);
}

// An empty slot gives an empty name, which VisualSlots::keep reads as wanting no mesh.
core::EngineString item_mesh_name(const script::ItemSlot& slot)
{
    const script::ItemKind* item = kind_of(slot);
    return item ? item->get_mesh_name(slot.get_modifier()) : core::EngineString();
}

// A gender frame of 0 means the mesh is used in its base shape, so nothing is baked.
void bake_gender_frame(MetaMesh& mesh, int32_t skin)
{
    if (const int32_t time = skin_gender_frame(skin); time != 0)
        mesh.bake_vertex_anim_frame(static_cast<float>(time));
}

// Falls back to a default frame when there is no skeleton or the bone is out of range, so callers
// can append without checking first.
core::Position bone_rest_frame(const Skeleton* skeleton, int32_t bone)
{
    if (!skeleton || bone < 0 || bone >= static_cast<int32_t>(skeleton->bones.size()))
        return core::Position{};
    return skeleton->bones[static_cast<size_t>(bone)].model_frame;
}

// A coloured copy of one of the skin's meshes.
std::unique_ptr<MetaMesh> skin_part(const MetaMesh* part, uint32_t color)
{
    std::unique_ptr<MetaMesh> copy = copy_of_mesh(part);
    if (copy)
        copy->set_vertex_colors(color);
    return copy;
}

// Working state shared by the build steps. The combined mesh must exist before build_hands and
// build_legs run, since both append to it, and it is placed only after they finish.
struct HumanBuild {
    VisualSlots& slots;
    const AgentVisualInputs& in;
    Skin* skin = nullptr;
    // Stays white when the skin is missing or has no face textures.
    uint32_t skin_color = 0xFFFFFFFF;
    std::unique_ptr<MetaMesh> combined;

    const script::ItemSlot& item(int32_t index) const { return in.items[static_cast<size_t>(index)]; }

    void build_face();
    void build_helmet();
    void build_body();
    void build_hands();
    void build_trousers();
    void build_legs();
};

// Head, beard and hair are built and replaced as one set, because build_agent_head produces all
// three from the same face.
void HumanBuild::build_face()
{
    const script::ItemKind* head_item = kind_of(item(kItemHead));
    const script::ItemKind* body_item = kind_of(item(kItemBody));
    if (has(head_item, kCoversHead) || has(body_item, kCoversHead)) {
        for (int32_t slot : {kSlotHead, kSlotBeard, kSlotHair})
            slots.remove(slot);
        return;
    }
    // A bare head never covers the hair. A head item covers it unless it carries one of the two
    // showing flags, and a body item can cover it whatever is on the head.
    const bool hair_covered = (head_item && !has(head_item, kHeadShowsHair) && !has(head_item, kHeadShowsHairToo)) ||
                              has(body_item, kBodyCoversHair);
    const bool beard_covered = has(head_item, kCoversBeard) || has(body_item, kCoversBeard);
    const VisualSlot& head = slots.slots[kSlotHead];
    // Compares only whether hair and beard are present against what the equipment asks. With a
    // helmet that covers hair, for example, a head with an empty hair slot matches on that count.
    const bool matches = head.mesh && (slots.slots[kSlotHair].mesh == nullptr) == hair_covered &&
                         (slots.slots[kSlotBeard].mesh == nullptr) == beard_covered;
    if (matches)
        return;
    std::array<std::unique_ptr<MetaMesh>, 3> built;
    build_agent_head(in.skin, in.face_seed, built, in.face_key_1, in.face_key_2, hair_covered, beard_covered);
    // Follows the order of the array filled by build_agent_head: head, beard, hair.
    const int32_t targets[3] = {kSlotHead, kSlotBeard, kSlotHair};
    const core::Position frame = head_frame();
    for (int32_t i = 0; i < 3; ++i) {
        if (built[static_cast<size_t>(i)])
            built[static_cast<size_t>(i)]->transform_mesh_frames(frame);
        // A null mesh is passed on deliberately: place frees the slot's former mesh first, so
        // covered hair or a covered beard disappears.
        slots.place(targets[i], std::move(built[static_cast<size_t>(i)]), VisualAttachment::bone, kHeadBone);
    }
}

void HumanBuild::build_helmet()
{
    const script::ItemSlot& head_slot = item(kItemHead);
    const script::ItemKind* head_item = kind_of(head_slot);
    if (!head_item || has(kind_of(item(kItemBody)), kBodyHidesHelmet)) {
        slots.remove(kSlotHelmet);
        return;
    }
    // When the name differs, keep has already freed the old helmet, so the early return below for
    // a missing mesh leaves the slot empty rather than stale.
    if (slots.keep(kSlotHelmet, item_mesh_name(head_slot)))
        return;
    std::unique_ptr<MetaMesh> helmet = item_mesh(head_slot);
    if (!helmet)
        return;
    bake_gender_frame(*helmet, in.skin);
    // Fits the helmet to the face using the morphs currently in the shared face params, so
    // build_face and the decode before it must run first. Any one of the whole-body bits, or a
    // helmet that replaces the head, skips the fitting.
    if (skin && !has(head_item, kCoversHead | kWholeBodyBits))
        skin->morph_mesh_by_key(*helmet, face_params().morphs.data(), 0);
    run_item_mesh_trigger(head_slot, in.agent, kCodeHelmet, *helmet);
    // All four bits are needed here, so has() would not do: flags of 0x300 masked with 0xF00 give
    // 0x300, and the helmet still hangs on the head bone.
    const bool whole_body = (head_item->flags & kWholeBodyBits) == kWholeBodyBits;
    if (!whole_body)
        helmet->transform_mesh_frames(head_frame());
    slots.place(kSlotHelmet, std::move(helmet), whole_body ? VisualAttachment::whole_body : VisualAttachment::bone,
                whole_body ? -1 : kHeadBone);
}

// Without a body item the skin's own body is the wanted mesh, so taking armour off changes the
// name and makes keep release the armour.
void HumanBuild::build_body()
{
    const script::ItemSlot& body_slot = item(kItemBody);
    const script::ItemKind* body_item = kind_of(body_slot);
    const core::EngineString wanted = body_item ? item_mesh_name(body_slot)
                                                : (skin && skin->body ? skin->body->name : core::EngineString());
    if (slots.keep(kSlotBody, wanted))
        return;
    std::unique_ptr<MetaMesh> body;
    if (!body_item) {
        body = skin_part(skin ? skin->body : nullptr, skin_color);
    } else {
        body = item_mesh(body_slot);
        if (!body)
            return;
        const Mesh* first = body->get_mesh(0, 0);
        // Picks between two ways to fit the skin's gender frame: bake it when the first mesh has
        // shape keys, otherwise look for a separate mesh. A skin whose frame is 0 takes the baking
        // branch, which then does nothing.
        if (skin_gender_frame(in.skin) != 0 && first && !first->has_vertex_animation()) {
            // A body without shape keys has its own female mesh, when one exists.
            const core::EngineString female = body->name.concat_cstr(skin_gender_suffix(in.skin));
            // Without a replacement that has at least one level of detail, the item's own mesh
            // stays in use.
            if (MetaMesh* replacement = find_meta_mesh(female); replacement && replacement->lod_count > 0)
                body = replacement->create_copy();
        } else {
            bake_gender_frame(*body, in.skin);
        }
        // Merges the coloured skin body into the armour so both occupy one slot. This precedes the
        // trigger, which therefore sees the merged mesh.
        if (has(body_item, kBodyKeepsSkinBody) && skin)
            body->absorb(skin_part(skin->body, skin_color));
        run_item_mesh_trigger(body_slot, in.agent, kCodeBody, *body);
    }
    slots.place(kSlotBody, std::move(body), VisualAttachment::whole_body);
}

// Handles each side on its own: a bare hand from the skin, or a glove mesh named for that side.
// Both hang on the hand bone; the forearm bone serves only the glove extras.
void HumanBuild::build_hands()
{
    if (has(kind_of(item(kItemBody)), kBodyHidesHands)) {
        for (int32_t slot : {kSlotLeftHand, kSlotRightHand, kSlotLeftGloveBone, kSlotRightGloveBone})
            slots.remove(slot);
        return;
    }
    const script::ItemSlot& glove_slot = item(kItemHands);
    const script::ItemKind* glove = kind_of(glove_slot);
    struct Side {
        int32_t slot;
        int32_t second_slot;
        uint64_t keep_hand;
        int32_t first_bone;
        int32_t second_bone;
        const MetaMesh* hand;
        char letter;
    };
    const Side sides[2] = {
        {kSlotLeftHand, kSlotLeftGloveBone, kGloveKeepsLeftHand, kLeftForearmBone, kLeftHandBone,
         skin ? skin->left_hand : nullptr, 'L'},
        {kSlotRightHand, kSlotRightGloveBone, kGloveKeepsRightHand, kRightForearmBone, kRightHandBone,
         skin ? skin->right_hand : nullptr, 'R'},
    };
    for (const Side& side : sides) {
        if (!glove) {
            // If the skin has no such hand, the wanted name is empty, keep answers false and place
            // receives null, leaving the slot empty.
            if (slots.keep(side.slot, side.hand ? side.hand->name : core::EngineString()))
                continue;
            std::unique_ptr<MetaMesh> hand = skin_part(side.hand, skin_color);
            if (hand)
                hand->bake_vertex_anim_frame(kHandFrameTime);
            slots.place(side.slot, std::move(hand), VisualAttachment::bone, side.second_bone);
            continue;
        }
        core::EngineString name = item_mesh_name(glove_slot);
        // The last character selects the side, so a name ending in 'L' becomes one ending in 'R'
        // for the right hand. The check matters because an empty name has no last character to
        // overwrite.
        if (!name.empty())
            name.data()[name.get_length() - 1] = side.letter;
        if (!slots.keep(side.slot, name)) {
            slots.remove(side.second_slot);
            std::unique_ptr<MetaMesh> made = create_meta_mesh(name, false);
            // A glove that leaves skin visible takes the bare hand into its own mesh, before
            // baking, so both parts are baked at the same frame time.
            if (glove->flags & side.keep_hand)
                made->absorb(skin_part(side.hand, skin_color));
            made->bake_vertex_anim_frame(kHandFrameTime);
            run_item_mesh_trigger(glove_slot, in.agent, kCodeGlove, *made);
            slots.place(side.slot, std::move(made), VisualAttachment::bone, side.second_bone);
        }
        // A mesh named as the glove with "x" adds to the combined mesh on the forearm.
        if (resource_manager().find_mesh(name.concat_cstr("x"))) {
            // Runs even when the glove itself was kept, because the combined mesh starts empty on
            // each build and would otherwise lose the extras.
            const std::unique_ptr<MetaMesh> extra = create_meta_mesh(name.concat_cstr("x"), true);
            combined->append_copies(*extra, side.first_bone, bone_rest_frame(in.skeleton, side.first_bone));
        }
    }
}

// Trousers are worn only under a body item, since a figure without one shows the skin's body
// instead.
void HumanBuild::build_trousers()
{
    const script::ItemKind* body_item = kind_of(item(kItemBody));
    if (!body_item || has(body_item, kNoTrousers)) {
        slots.remove(kSlotTrousers);
        return;
    }
    const core::EngineString name("def_trousers");
    if (slots.keep(kSlotTrousers, name))
        return;
    MetaMesh* trousers = get_meta_mesh(name);
    // Places a copy because the looked-up mesh is shared. If none was found, place gets null and
    // the slot stays empty.
    slots.place(kSlotTrousers, copy_of_mesh(trousers), VisualAttachment::whole_body);
}

// Has three outcomes: bare calves from the skin, a left and right pair merged into the combined
// mesh, or a single boot mesh kept in the left calf slot.
void HumanBuild::build_legs()
{
    const script::ItemSlot& foot_slot = item(kItemFoot);
    const script::ItemKind* foot = kind_of(foot_slot);
    if (!foot) {
        if (!slots.keep(kSlotLeftCalf, skin && skin->left_calf ? skin->left_calf->name : core::EngineString()))
            slots.place(kSlotLeftCalf, skin_part(skin ? skin->left_calf : nullptr, skin_color), VisualAttachment::bone,
                        kLeftCalfBone);
        if (!slots.keep(kSlotRightCalf, skin && skin->right_calf ? skin->right_calf->name : core::EngineString()))
            slots.place(kSlotRightCalf, skin_part(skin ? skin->right_calf : nullptr, skin_color),
                        VisualAttachment::bone, kRightCalfBone);
        return;
    }
    const core::EngineString name = item_mesh_name(foot_slot);
    if (!name.empty() && name[name.get_length() - 1] == 'L') {
        // A pair of boots: both sides merge into the combined mesh.
        slots.remove(kSlotLeftCalf);
        slots.remove(kSlotRightCalf);
        // The right boot's name comes from the left one by its last letter: a name ending "_L"
        // gives one ending "_R".
        core::EngineString right = name;
        right.data()[right.get_length() - 1] = 'R';
        const bool as_they_are = has(foot, kWholeBodyBits);
        const std::pair<const core::EngineString*, int32_t> sides[2] = {{&name, kLeftCalfBone},
                                                                        {&right, kRightCalfBone}};
        // No name check here, unlike in the other slots: the combined mesh is new on each build,
        // so both boots have to be appended again.
        for (const auto& [side_name, bone] : sides) {
            std::unique_ptr<MetaMesh> boot = create_meta_mesh(*side_name, false);
            bake_gender_frame(*boot, in.skin);
            if (as_they_are)
                combined->append_copies(*boot, kAppendAsTheyAre, core::Position{});
            else
                combined->append_copies(*boot, bone, bone_rest_frame(in.skeleton, bone));
        }
        return;
    }
    // A single mesh covers both legs from the left slot, so a right calf left over from an earlier
    // build must go.
    slots.remove(kSlotRightCalf);
    if (slots.keep(kSlotLeftCalf, name))
        return;
    std::unique_ptr<MetaMesh> boot = item_mesh(foot_slot);
    if (!boot)
        return;
    bake_gender_frame(*boot, in.skin);
    run_item_mesh_trigger(foot_slot, in.agent, kCodeBoot, *boot);
    slots.place(kSlotLeftCalf, std::move(boot), VisualAttachment::whole_body);
}

}  // namespace

VisualSlots::VisualSlots() = default;
// Defined here because the header only forward-declares MetaMesh, and deleting the owned meshes
// needs the full type. Hosted meshes are not freed here; they belong to the animator and the
// entity.
VisualSlots::~VisualSlots() = default;

// The pointer refers to the mesh's own name, so it must not be kept past a change to the slot. An
// index outside the array throws from at().
const char* VisualSlots::name_of(int32_t slot) const
{
    const MetaMesh* mesh = slots.at(static_cast<size_t>(slot)).mesh;
    return mesh ? mesh->name.c_str() : "";
}

void VisualSlots::remove(int32_t slot)
{
    VisualSlot& entry = slots.at(static_cast<size_t>(slot));
    // A hosted mesh is owned by the list it hangs in, so it is freed by taking it out of that
    // list. The attachment tells which list to search and must still be intact at this point.
    if (entry.mesh && m_animator) {
        if (entry.attachment == VisualAttachment::entity) {
            const auto owned = [&entry](const std::unique_ptr<MetaMesh>& m) { return m.get() == entry.mesh; };
            std::erase_if(*m_entity_meshes, owned);
        } else {
            m_animator->detach_from_bones(entry.mesh);  // freed here
        }
    }
    m_owned[static_cast<size_t>(slot)].reset();
    // Cleared only now, because the steps above find the mesh by this pointer.
    entry.mesh = nullptr;
    entry.attachment = VisualAttachment::none;
    entry.bone = -1;
    entry.frame = core::Position{};
}

bool VisualSlots::keep(int32_t slot, const core::EngineString& name)
{
    const MetaMesh* mesh = slots.at(static_cast<size_t>(slot)).mesh;
    // "---" stands for no mesh.
    const bool empty_wanted = name.empty() || name.equals_cstr("---");
    // An occupied slot answers true on an equal name. An empty slot that should be empty answers
    // false with nothing to free, so callers go on to place whatever they build, possibly null.
    if (mesh ? mesh->name.equals(name) : empty_wanted)
        return mesh != nullptr;
    remove(slot);
    return false;
}

void VisualSlots::place(int32_t slot, std::unique_ptr<MetaMesh> mesh, VisualAttachment attachment, int32_t bone,
                        const core::Position& frame)
{
    // Comes before the checks, so a null mesh or an unusable bone leaves the slot empty and not
    // holding its former mesh. A rejected mesh is freed when the parameter goes out of scope.
    remove(slot);
    if (!mesh || attachment == VisualAttachment::none)
        return;
    // The bone can be checked only when hosted, since without an animator there is no bone count
    // to compare with.
    if (attachment == VisualAttachment::bone && m_animator && (bone < 0 || bone >= m_animator->bone_count()))
        return;
    VisualSlot& entry = slots.at(static_cast<size_t>(slot));
    entry.frame = frame;
    entry.attachment = attachment;
    entry.bone = attachment == VisualAttachment::bone ? bone : -1;
    // Taken before the ownership moves on, because the unique_ptr is empty afterwards.
    entry.mesh = mesh.get();
    if (!m_animator) {
        m_owned[static_cast<size_t>(slot)] = std::move(mesh);
        return;
    }
    switch (attachment) {
    case VisualAttachment::bone:
        m_animator->attach_to_bone_at(bone, std::move(mesh), frame);
        break;
    case VisualAttachment::whole_body:
        m_animator->add_whole_body_mesh(std::move(mesh));
        break;
    case VisualAttachment::entity:
        m_entity_meshes->push_back(std::move(mesh));
        break;
    case VisualAttachment::none:
        break;
    }
}

// Entity meshes are excluded because they are not in the animator's lists. A bone out of range
// leaves the slot where it was, and an unhosted slot just records the new place.
void VisualSlots::move_to_bone(int32_t slot, int32_t bone, const core::Position& frame)
{
    VisualSlot& entry = slots.at(static_cast<size_t>(slot));
    if (!entry.mesh || entry.attachment == VisualAttachment::entity)
        return;
    if (m_animator) {
        if (bone < 0 || bone >= m_animator->bone_count())
            return;
        m_animator->reattach_to_bone_at(bone, entry.mesh, frame);
    }
    entry.attachment = VisualAttachment::bone;
    entry.bone = bone;
    entry.frame = frame;
}

void VisualSlots::move_to_whole_body(int32_t slot)
{
    VisualSlot& entry = slots.at(static_cast<size_t>(slot));
    if (!entry.mesh || entry.attachment == VisualAttachment::entity || entry.attachment == VisualAttachment::whole_body)
        return;
    if (m_animator) {
        // Detaching hands the ownership back. If the animator did not hold the mesh, the slot's
        // record is left unchanged.
        std::unique_ptr<MetaMesh> mesh = m_animator->detach_from_bones(entry.mesh);
        if (!mesh)
            return;
        // Resets the mesh's own frame so that no offset from its former bone moves it on the whole
        // skeleton.
        mesh->local_frame = core::Position{};
        m_animator->add_whole_body_mesh(std::move(mesh));
    }
    entry.attachment = VisualAttachment::whole_body;
    entry.bone = -1;
    entry.frame = core::Position{};
}

// Call this before building the figure, since place decides the owner by whether an animator is
// set. Both references are kept as pointers, so the animator and the list must outlive the use of
// these slots.
void VisualSlots::host_in(SkeletonAnimator& animator, std::vector<std::unique_ptr<MetaMesh>>& entity_meshes)
{
    for (int32_t i = 0; i < kVisualSlotCount; ++i) {
        m_owned[static_cast<size_t>(i)].reset();
        slots[static_cast<size_t>(i)] = VisualSlot{};
    }
    m_animator = &animator;
    m_entity_meshes = &entity_meshes;
}

void build_human_visual(VisualSlots& slots, const AgentVisualInputs& inputs)
{
    // Cleared first because the loop adds up. Only head, body, hands and foot items count; weapons
    // and the horse do not.
    slots.head_armor = slots.body_armor = slots.leg_armor = 0;
    for (const int32_t index : {kItemHead, kItemBody, kItemHands, kItemFoot}) {
        const script::ItemSlot& slot = inputs.items[static_cast<size_t>(index)];
        if (slot.is_empty())
            continue;
        slots.head_armor += slot.get_head_armor();
        slots.body_armor += slot.get_body_armor();
        slots.leg_armor += slot.get_leg_armor();
    }

    // The label banner, made once per slot record, hidden until shown.
    if (!slots.slots[kSlotLabelBanner].mesh) {
        auto banner = std::make_unique<MetaMesh>();
        banner->name = "troop_label_banner";
        ResourceManager& manager = resource_manager();
        for (Mesh* source : {manager.get_troop_label_banner_mesh(), manager.get_troop_label_banner_hl_mesh()}) {
            if (!source)
                continue;
            // Scales a copy, since the manager's banner meshes are shared and would otherwise grow
            // by 4 with each new figure.
            std::unique_ptr<Mesh> copy = source->create_copy();
            copy->scale(kLabelBannerScale);
            banner->add_mesh(0, std::move(copy));
        }
        slots.place(kSlotLabelBanner, std::move(banner), VisualAttachment::entity);
    }

    FaceParams& params = face_params();
    // The skin is set before the key is decoded and before current_skin is asked for, so both work
    // with this figure's skin.
    params.set_skin(inputs.skin);
    params.decode(inputs.face_key_1);
    HumanBuild build{slots, inputs, nullptr, 0xFFFFFFFF, nullptr};
    build.skin = params.current_skin();
    // The texture index is clamped to the list: with 3 textures, 5 becomes 2 and -1 becomes 0. An
    // empty list is skipped because it has no valid index.
    if (build.skin && !build.skin->face_textures.empty())
        build.skin_color =
            build.skin
                ->face_textures[static_cast<size_t>(std::max(
                    0, std::min(params.face_texture, static_cast<int32_t>(build.skin->face_textures.size()) - 1)))]
                .color;
    // Starts empty on every build, so boots or extras from earlier equipment cannot linger.
    build.combined = std::make_unique<MetaMesh>();
    build.combined->name = "combined";

    // The face goes first because build_helmet reads the shared face params it may have updated.
    build.build_face();
    build.build_helmet();
    build.build_body();
    build.build_hands();
    build.build_trousers();
    build.build_legs();
    // Nothing appended means no levels of detail, and then the slot is emptied so that a former
    // pair of boots does not stay on the figure.
    if (build.combined->lod_count > 0)
        slots.place(kSlotCombined, std::move(build.combined), VisualAttachment::whole_body);
    else
        slots.remove(kSlotCombined);

    for (VisualSlot& slot : slots.slots) {
        if (slot.mesh)
            slot.mesh->set_visibility_mask(kVisibleMask);
    }
    // Must follow the loop, which has just made the banner visible with the rest. The pointer is
    // set because the banner was placed above whenever its slot was empty.
    slots.slots[kSlotLabelBanner].mesh->set_visibility_mask(0);
}

}  // namespace zyn::resources
