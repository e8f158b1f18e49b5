/*
 * Fills an animation range from a stream and resolves its animation name through the resource
 * manager, with a fallback for unknown names.
 */
#include "resources/animation/anim_range.h"

#include "core/files/file_stream.h"
#include "core/log/log.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

void AnimRange::read(core::FileStreamBase& reader)
{
    core::EngineString name;
    // The stream has no field tags here, so these four reads must keep the order in which the data
    // was written.
    reader.read_float(duration);
    reader.read_string(name);
    reader.read_int(first_frame);
    reader.read_int(last_frame);
    ResourceManager& resources = resource_manager();
    anim = resources.find_skeleton_anim(name);
    if (anim == nullptr) {
        core::log_warning_once("Failed to get skeleton animation %s", name.c_str());
        if (!resources.skeleton_anims.empty())
            anim = resources.skeleton_anims.front();
    }
}

}  // namespace zyn::resources
