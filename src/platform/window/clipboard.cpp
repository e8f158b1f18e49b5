#include "platform/window/clipboard.h"

#include <mutex>

namespace platform {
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

bool set_clipboard_text(const std::string& text)
{
    ClipboardText& board = clipboard();
    std::lock_guard<std::mutex> lock(board.mutex);
    board.text = text;
    return true;
}

std::string get_clipboard_text()
{
    ClipboardText& board = clipboard();
    std::lock_guard<std::mutex> lock(board.mutex);
    return board.text;
}

}  // namespace platform
