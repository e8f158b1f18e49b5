#include "platform/window/clipboard.h"

#include <SDL2/SDL.h>

#include <mutex>

namespace zyn::platform {
namespace {

// The headless clipboard lives in the process; any thread may use it.
struct ClipboardText {
    std::mutex mutex;
    std::string text;
};

ClipboardText& clipboard()
{
    static ClipboardText instance;
    return instance;
}

}  // namespace

// While an SDL window is open the desktop's clipboard is used.
bool set_clipboard_text(const std::string& text)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return SDL_SetClipboardText(text.c_str()) == 0;
    ClipboardText& board = clipboard();
    std::lock_guard<std::mutex> lock(board.mutex);
    board.text = text;
    return true;
}

std::string get_clipboard_text()
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        char* text = SDL_GetClipboardText();
        std::string copy = text ? text : "";
        SDL_free(text);
        return copy;
    }
    ClipboardText& board = clipboard();
    std::lock_guard<std::mutex> lock(board.mutex);
    return board.text;
}

}  // namespace zyn::platform
