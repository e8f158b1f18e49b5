/*
 * Reads an animation's duration, name and frame bounds from a stream and binds the name to a
 * loaded skeleton animation.
 */
#include "resources/anim_range.h"

#include "core/file_stream.h"
#include "core/log.h"
#include "resources/resource_manager.h"
#include "resources/skeleton_anim.h"

void AnimRange::read(FileStreamBase& reader)
{
    EngineString name;
    reader.read_float(duration);
    reader.read_string(name);
    reader.read_int(first_frame);
    reader.read_int(last_frame);
    ResourceManager& resources = resource_manager();
    anim = resources.find_skeleton_anim(name);
    if (anim == nullptr) {
        log_warning_once("Failed to get skeleton animation %s", name.c_str());
        // front() on an empty list is undefined, so with nothing loaded anim stays null.
        if (!resources.skeleton_anims.empty())
            anim = resources.skeleton_anims.front();
    }
}
