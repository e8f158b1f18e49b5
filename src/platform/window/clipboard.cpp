#include "platform/window/clipboard.h"

#include <mutex>

// The headless clipboard: one text shared by the whole process.

namespace platform {

namespace {

std::mutex& clipboard_lock()
{
    static std::mutex lock;
    return lock;
}

std::string& clipboard_text()
{
    static std::string text;
    return text;
}

}  // namespace

bool set_clipboard_text(const std::string& text)
{
    const std::lock_guard<std::mutex> guard(clipboard_lock());
    clipboard_text() = text;
    return true;
}

std::string get_clipboard_text()
{
    const std::lock_guard<std::mutex> guard(clipboard_lock());
    return clipboard_text();
}

}  // namespace platform
