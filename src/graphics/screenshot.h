#pragma once
// The screenshot key: saves the back buffer as the next free "tv<n>.<ext>"
// of the module's screenshot folder in the format of [General]
// iScreenshotFormat, and tells the player where it went.

namespace zyn::graphics {

void take_screenshot();

}  // namespace zyn::graphics
