/*
 * Checks for an EGL device first and makes the folder second, so a machine without OpenGL is
 * refused before anything is written to disk.
 */
#include "picture_folder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/gfx/gl/gl_context.h"

namespace zyn::tools {

bool prepare_pictures(const std::string& folder, const char* program)
{
    std::string why;
    if (!platform::egl_available(why)) {
        std::fprintf(stderr, "%s: pictures need an OpenGL device on EGL, and none can be made here: %s\n", program,
                     why.c_str());
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // create_directories reports no new folder and no error when the path already exists, so
    // is_directory has the last word.
    if (error || !std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "%s: the pictures folder %s cannot be made: %s\n", program, folder.c_str(),
                     error ? error.message().c_str() : "not a folder");
        return false;
    }
    return true;
}

}  // namespace zyn::tools
