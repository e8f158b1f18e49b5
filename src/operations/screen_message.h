#pragma once
// A line of text shown to the player in a packed ARGB colour (0xFFFFFFFF is
// the default colour); the UI puts it on screen and in its message log.

#include <cstdint>

class EngineString;

void show_message(const EngineString& text, uint32_t argb);
