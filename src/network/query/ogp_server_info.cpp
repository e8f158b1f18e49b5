/*
 * Sets the seven masks that cut down a request's flags; a set bit admits its flag, so 0x13 admits
 * 0, 1 and 4.
 */
#include "network/query/ogp_server_info.h"

namespace zyn::network {

void ogp_set_supported_fields(OgpServerInfo& info)
{
    info.request_mask.bytes = {0x1F, 0x00};
    info.server_mask.bytes = {0x0F, 0x09, 0x0F};
    info.mod_mask.bytes = {0x01};
    info.map_mask.bytes = {0x01};
    info.team_mask.bytes = {0x13};
    info.player_mask.bytes = {0x3F, 0x0D, 0x25, 0x00};
    info.addon_mask.bytes = {0x0F};
}

}  // namespace zyn::network
