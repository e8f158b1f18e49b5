// The heap advised for huge pages. The test program starts itself again
// for the probe, which runs before anything else of the program (as the
// program's own start calls it, on a fresh heap), so the allocator's options
// stay out of the test program and no earlier test's allocations decide
// which heap the probe's thread uses.

#include "platform/memory/heap_pages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/forked_child.h"

extern char** environ;

namespace zyn::platform {
namespace {

constexpr int kAdvised = 0;
constexpr int kNotAdvised = 3;      // another allocator serves the program (a memory checker's)
constexpr int kNoAdvisedRange = 4;  // said advised, but no mapping of the heap carries the advice
constexpr int kBlockNotInHeap = 5;  // a large block came from a mapping of its own
constexpr int kContentLost = 6;

// A mapping of this process: its range, whether it is the heap's and
// whether "hg" (advised for huge pages) is among its flags.
struct Mapping {
    uintptr_t start = 0;
    uintptr_t end = 0;
    bool heap = false;
    bool huge = false;
};

std::vector<Mapping> mappings()
{
    std::ifstream smaps("/proc/self/smaps");
    std::vector<Mapping> found;
    std::string line;
    while (std::getline(smaps, line)) {
        const size_t dash = line.find('-');
        const size_t space = line.find(' ');
        if (dash != std::string::npos && space != std::string::npos && dash < space &&
            line.find_first_not_of("0123456789abcdef") == dash) {
            found.push_back({std::stoull(line.substr(0, dash), nullptr, 16),
                             std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16),
                             line.find("[heap]") != std::string::npos, false});
        } else if (line.rfind("VmFlags:", 0) == 0 && !found.empty()) {
            found.back().huge = (line + " ").find(" hg ") != std::string::npos;
        }
    }
    return found;
}

// The heap's advised part, from the first to the last advised heap mapping.
Mapping advised_heap(const std::vector<Mapping>& all)
{
    Mapping advised;
    for (const Mapping& mapping : all) {
        if (!mapping.heap || !mapping.huge)
            continue;
        advised.start = advised.start == 0 ? mapping.start : advised.start;
        advised.end = mapping.end;
    }
    return advised;
}

bool in_heap(const std::vector<Mapping>& all, const void* block, size_t bytes)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(block);
    for (const Mapping& mapping : all)
        if (mapping.heap && mapping.start <= at && at + bytes <= reinterpret_cast<uintptr_t>(sbrk(0)))
            return true;
    return false;
}

constexpr const char* kProbeVariable = "ZYN_HEAP_PAGES_PROBE";

int probe_a_fresh_heap()
{
    if (!back_heap_with_huge_pages())
        return kNotAdvised;
    // 4 MiB: a block the C library would otherwise map on its own.
    constexpr size_t kLargeBlock = size_t{4} << 20;
    auto* large = static_cast<unsigned char*>(std::malloc(kLargeBlock));
    std::vector<void*> small;
    for (int i = 0; i < 10000; ++i)
        small.push_back(std::malloc(static_cast<size_t>(16 + i % 500)));
    std::memset(large, 0x5A, kLargeBlock);
    const std::vector<Mapping> all = mappings();
    // The reserve, less the part of a huge page at either end.
    constexpr uintptr_t kLeastAdvised = uintptr_t{1} << 29;
    const Mapping advised = advised_heap(all);
    if (advised.end - advised.start < kLeastAdvised)
        return kNoAdvisedRange;
    if (!in_heap(all, large, kLargeBlock) || !in_heap(all, small.back(), 16))
        return kBlockNotInHeap;
    for (void* block : small)
        std::free(block);
    for (size_t i = 0; i < kLargeBlock; i += 4096)
        if (large[i] != 0x5A)
            return kContentLost;
    std::free(large);
    return kAdvised;
}

// The probe's run of the test program ends here, before its tests.
[[gnu::constructor]] void run_the_probe_when_asked()
{
    if (std::getenv(kProbeVariable) != nullptr)
        _exit(probe_a_fresh_heap());
}

TEST(HeapPagesTest, TheHeapsReservedRangeIsAdvisedAndServesLargeBlocksThatKeepTheirContent)
{
    const test_support::ChildResult result = test_support::run_in_child([] {
        setenv(kProbeVariable, "1", 1);
        char name[] = "heap_pages_probe";
        char* arguments[] = {name, nullptr};
        execve("/proc/self/exe", arguments, environ);
        _exit(127);
    });
    ASSERT_TRUE(result.exited) << result.error_output;
    if (result.exit_code == kNotAdvised)
        GTEST_SKIP() << "the allocator is not the C library's, or the kernel does not take the advice";
    EXPECT_EQ(result.exit_code, kAdvised) << result.error_output;
}

}  // namespace
}  // namespace zyn::platform
