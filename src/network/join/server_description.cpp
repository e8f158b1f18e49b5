/*
 * Holds the process-wide seam through which the description source is read and replaced.
 */
#include "network/join/server_description.h"

#include "core/seam.h"

namespace zyn::network {

core::Seam<ServerDescriptionSource>& server_description_source_seam()
{
    // Constructed before the seam that refers to it, and so destroyed after it.
    static ServerDescriptionSource defaults;
    static core::Seam<ServerDescriptionSource> seam("network: server description", defaults);
    return seam;
}
ServerDescriptionSource& server_description_source() { return server_description_source_seam().get(); }
void set_server_description_source(ServerDescriptionSource* source) { server_description_source_seam().set(source); }

}  // namespace zyn::network
