/*
 * Holds one shared request, so filling it again overwrites the last.
 */
#include "ui/window_stack/message_box_request.h"

namespace zyn::ui {

MessageBoxRequest& message_box_request()
{
    static MessageBoxRequest request;
    return request;
}

}  // namespace zyn::ui
