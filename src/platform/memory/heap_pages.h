#pragma once
// The program's heap in huge pages, where the kernel lets a program ask for
// them (transparent huge pages in "madvise" or "always" mode). A battle's
// thousand agents with their figures, poses and bodies lie across a hundred
// megabytes of heap, visited in an order no cache keeps; in 4 KiB pages most
// of those reads also wait on a page-table walk.

namespace zyn::platform {

// Reserves the main heap ahead in one range and asks for that range in huge
// pages before any of it is touched; its pages are still only taken as the
// program touches them. Blocks up to the largest heap block come from that
// range too, not from mappings of their own. Call once, early, on the main
// thread (whose allocations the main heap serves): the heap that served the
// allocations before stays as it was. False when the allocator is not the
// C library's (a memory checker's), the calling thread's blocks do not come
// from the main heap, the heap could not grow or the kernel refused; the
// program then runs the same, in small pages.
bool back_heap_with_huge_pages();

}  // namespace zyn::platform
