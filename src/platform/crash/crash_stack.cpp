/*
 * Turns the calling thread's stack into plain addresses and, in a separate step, an address into
 * module and symbol text. Results go into buffers the caller provides, and the two functions share
 * no state.
 */
#include "platform/crash/crash_stack.h"

#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>

namespace zyn::platform {
namespace {

constexpr int kMaxCapturedFrames = 128;

void copy_text(char* target, size_t size, const char* text)
{
    if (!text) {
        target[0] = '\0';
        return;
    }
    size_t length = strlen(text);
    if (length >= size)
        length = size - 1;
    memcpy(target, text, length);
    target[length] = '\0';
}

}  // namespace

int capture_call_stack(uint64_t* addresses, int max_frames, uint64_t start_address)
{
    void* frames[kMaxCapturedFrames];
    // Captures into a buffer of its own first, so that the handler's frames do not use up
    // max_frames. With frames H1, H2, A, B and start address A, the result is A, B; if the start
    // address is not found, the whole capture is kept.
    const int count = backtrace(frames, kMaxCapturedFrames);
    int first = 0;
    if (start_address != 0) {
        for (int i = 0; i < count; ++i) {
            if (reinterpret_cast<uint64_t>(frames[i]) == start_address) {
                first = i;
                break;
            }
        }
    }
    int written = 0;
    for (int i = first; i < count && written < max_frames; ++i)
        addresses[written++] = reinterpret_cast<uint64_t>(frames[i]);
    return written;
}

bool describe_address(uint64_t address, AddressInfo& info)
{
    info = AddressInfo{};
    Dl_info found{};
    if (dladdr(reinterpret_cast<void*>(address), &found) == 0 || !found.dli_fname)
        return false;
    copy_text(info.module_path, sizeof info.module_path, found.dli_fname);
    info.module_base = reinterpret_cast<uint64_t>(found.dli_fbase);
    // An address inside a module but without a known symbol still counts as found; the symbol
    // fields then stay empty.
    if (found.dli_sname) {
        copy_text(info.symbol, sizeof info.symbol, found.dli_sname);
        info.symbol_address = reinterpret_cast<uint64_t>(found.dli_saddr);
    }
    return true;
}

}  // namespace zyn::platform
