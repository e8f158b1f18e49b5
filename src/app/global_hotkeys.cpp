#include "app/global_hotkeys.h"

// Neither the screenshot keys nor the settings reload are handled yet: a
// frame handles no hotkey.
void handle_global_hotkeys() {}
