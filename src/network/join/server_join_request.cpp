/*
 * Keeps one process-wide join request, created on the first call.
 */
#include "network/join/server_join_request.h"

namespace zyn::network {

ServerJoinRequest& server_join_request()
{
    static ServerJoinRequest request;
    return request;
}

}  // namespace zyn::network
