/*
 * Takes the last id in the window stack's list, read afresh on each call.
 */
#include "operations/interface/top_window.h"

#include <vector>

#include "ui/window_stack/window_stack.h"

namespace zyn::operations {

int32_t top_window_id()
{
    const std::vector<int32_t>& ids = ui::window_stack().ids();
    return ids.empty() ? -1 : ids.back();
}

}  // namespace zyn::operations
