#pragma once
// Saving the back buffer to an image file: the screenshot key's work, on
// the thread that draws.

#include <cstdint>

namespace zyn::core {
class EngineString;
}

namespace zyn::resources {

// `format` is the screenshot format of [General] iScreenshotFormat: 0 JPEG,
// 1 PNG, 2 BMP, 3 TGA (the file's extension names it). False when there is
// no device or back buffer, or the file cannot be written whole; then one
// warning names the file and why. The file is replaced whole or not at all.
bool save_back_buffer_now(const core::EngineString& path, int32_t format);

}  // namespace zyn::resources
