#pragma once
// The native call stack of a failing thread and the modules and symbols of
// its addresses (backtrace and the dynamic loader's tables). Usable from a
// signal handler once install_crash_handlers has warmed up the unwinder.

#include <cstdint>

namespace zyn::platform {

// Fills addresses with the return addresses of the calling thread, innermost
// first, at most max_frames. When start_address is one of them (the address
// where a signal struck), the frames above it (the handler's own) are left
// out. Returns the number of frames written.
int capture_call_stack(uint64_t* addresses, int max_frames, uint64_t start_address);

struct AddressInfo {
    char module_path[256] = {};  // empty when no loaded module holds the address
    uint64_t module_base = 0;
    char symbol[257] = {};  // the nearest exported symbol, empty when none; at most 256 characters
    uint64_t symbol_address = 0;
};
// Looks up the module and symbol of an address; false when no module holds it.
bool describe_address(uint64_t address, AddressInfo& info);

}  // namespace zyn::platform
