/*
 * Keeps one process-wide atomic count behind a reader and an adder; relaxed order loses no
 * increment but orders no other memory.
 */
#include "resources/meshes/mesh_step_work.h"

#include <atomic>

namespace zyn::resources {

namespace {

std::atomic<uint64_t>& step_work_count()
{
    static std::atomic<uint64_t> count{0};
    return count;
}

}  // namespace

uint64_t mesh_step_work_added() { return step_work_count().load(std::memory_order_relaxed); }

void count_mesh_step_work_added() { step_work_count().fetch_add(1, std::memory_order_relaxed); }

}  // namespace zyn::resources
