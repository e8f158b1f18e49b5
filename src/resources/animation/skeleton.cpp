/*
 * Moves a skeleton's name and bones between memory and its record, through one template for
 * reading and writing, so that both keep the same field order. After a read without failure,
 * finish() works out what the record does not hold: each bone's frame relative to the root, the
 * table of rest origins and the body masks. Splitting a bone's capsules is a separate step, to be
 * run again whenever they change, because its lists hold indices.
 */
#include "resources/animation/skeleton.h"

#include "resources/files/resource_file_reader.h"
#include "resources/files/resource_file_writer.h"
#include "resources/files/record_fields.h"

namespace zyn::resources {

namespace {

constexpr size_t kBoneBytes = 4 + 4 + 4 + 48;

}  // namespace

template <class Io>
void Skeleton::transfer(Io& io)
{
    io.string(name);
    int32_t count = static_cast<int32_t>(bones.size());
    if (!io.count(count, kBoneBytes))
        return;
    if (count > kMaxSkeletonBones) {
        // The bind-origin table and the bone masks hold 64 bones.
        io.fail(core::EngineString::format("Too many bones (%d) in skeleton %s", count, name.c_str()));
        return;
    }
    if constexpr (Io::kReading)
        bones.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        SkeletonBone& bone = bones[static_cast<size_t>(i)];
        io.i32(bone.parent);
        // finish() goes through the bones once and takes the parent's model frame as already
        // computed, so a parent must come earlier. This also rules out cycles and forces bone 0 to
        // be a root.
        if (Io::kReading && (bone.parent < -1 || bone.parent >= i)) {
            io.fail_damaged("a bone whose parent does not come before it");
            return;
        }
        io.string(bone.name);
        io.u32(bone.flags);
        for (core::Vec4* row :
             {&bone.local_frame.s, &bone.local_frame.f, &bone.local_frame.u, &bone.local_frame.origin})
            transfer_xyz(io, *row);
    }
    if constexpr (Io::kReading) {
        if (io.ok())
            finish();
    }
}
template void Skeleton::transfer(ResourceFileReader&);
template void Skeleton::transfer(ResourceFileWriter&);

void Skeleton::finish()
{
    // Entries past the last bone stay zero.
    bind_origins.fill(core::Vec4{});
    for (size_t i = 0; i < bones.size(); ++i) {
        SkeletonBone& bone = bones[i];
        bone.model_frame = bone.parent < 0 ? bone.local_frame
                                           : bones[static_cast<size_t>(bone.parent)].model_frame.transform_to_global(
                                                 bone.local_frame);
        const core::Vec4& origin = bone.model_frame.origin;
        bind_origins[i] = core::Vec4{origin.x, origin.y, origin.z, 0.0f};
    }
    bind_origin_count = static_cast<int32_t>(bones.size());
    // The name alone picks the masks, and they go by bone number (0x7F is bits 0 to 6), so
    // reordering a skeleton's bones changes what they cover.
    if (name.equals_cstr("skel_horse")) {
        body_mask_a = {0x0FFFFF0F, 0};
        body_mask_b = {0x0FFFFFFF, 0};
        body_mask_c = {0x0FFFFFFF, 0};
    } else {
        body_mask_a = {0x7F, 0};
        body_mask_b = {0xF83FF, 0};
        body_mask_c = {0xFBFFF, 0};
    }
}

void SkeletonBone::split_capsules()
{
    ragdoll_capsules.clear();
    collision_capsules.clear();
    for (size_t i = 0; i < capsules.size(); ++i) {
        const uint32_t flags = capsules[i].flags;
        const auto index = static_cast<int32_t>(i);
        // Tested first, so a capsule with both flags counts as ragdoll-only. Three capsules with
        // flags 0, 1 and 2 give ragdoll indices 0, 1 and collision indices 0, 2.
        if (flags & kCapsuleRagdollOnly) {
            ragdoll_capsules.push_back(index);
            continue;
        }
        if (!(flags & kCapsuleCollisionOnly))
            ragdoll_capsules.push_back(index);
        collision_capsules.push_back(index);
    }
}

}  // namespace zyn::resources
