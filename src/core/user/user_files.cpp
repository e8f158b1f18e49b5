/*
 * Builds numbered file names and probes the disk for one that is free. The search for a save slot
 * starts at 0 on every call, while screenshots go on from a counter kept in the game context.
 */
#include "core/user/user_files.h"

#include <cstdio>

#include "core/context/game_context.h"
#include "core/user/user_paths.h"
#include "platform/fs/file_system.h"

namespace zyn::core {

EngineString get_savegame_path(int32_t slot)
{
    // Slot 7 gives "sg07.sav".
    return get_module_savegames_path(EngineString::format("sg%d%d.sav", slot / 10, slot % 10));
}

int32_t find_free_savegame_slot()
{
    for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) {
        const EngineString path = get_savegame_path(slot);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return slot;
        std::fclose(file);
    }
    return -1;
}

const char* get_screenshot_extension(int32_t format)
{
    static const char* const kExtensions[4] = {"jpg", "png", "bmp", "tga"};
    return format >= 0 && format < 4 ? kExtensions[format] : nullptr;
}

EngineString find_next_screenshot_path(int32_t format)
{
    const char* extension = get_screenshot_extension(format);
    if (!extension)
        return EngineString();
    GameContext& context = game_context();
    for (;;) {
        // Raised before the name is built: a counter at 4 tries tv5 first.
        ++context.screenshot_counter;
        const EngineString path = context.get_screenshot_path(
            EngineString::format("tv%d.%s", context.screenshot_counter, extension));
        // An empty path means the name was refused. It is returned at once, because a higher
        // number would be refused too and the loop would not end.
        if (path.empty() || !(platform::file_exists(path.c_str()) || platform::folder_exists(path.c_str())))
            return path;
    }
}

}  // namespace zyn::core
