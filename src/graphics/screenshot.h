#pragma once
// The screenshot key: saves the back buffer as the next free "tv<n>.<ext>"
// of the module's screenshot folder in the format of [General]
// iScreenshotFormat, and tells the player where it went.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::graphics {

void take_screenshot();
// Saves the back buffer to the path in the format of [General]
// iScreenshotFormat's numbering (0 JPEG, 1 PNG, 2 BMP, 3 TGA); false when
// it was not saved.
bool save_screenshot(const core::EngineString& path, int32_t format);

}  // namespace zyn::graphics
