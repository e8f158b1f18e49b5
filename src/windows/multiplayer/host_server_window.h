#pragma once
// HostServerWindow (WindowId::multiplayer_server, root "multiplayer_server"):
// the module's hosting screen ("prsnt_game_multiplayer_admin_panel"), with
// the "load_window" mesh behind it when the module has none. Its scripts
// choose the scene and the mission template (set_hosted_mission) and end
// the presentation to start; the window then starts a listen server with
// the host's profile as its administrator and opens the battle window on
// that mission. A presentation that ends without a chosen mission goes
// back to the window that opened this one. A server that cannot bind its
// port goes back to the profile window with the port named in an error
// message.

#include <cstdint>

#include "windows/presentations/presentation_host_window.h"

namespace zyn::network {
struct JoinProfile;
struct MissionDescription;
}  // namespace zyn::network

namespace zyn::windows {

class HostServerWindow final : public PresentationHostWindow {
public:
    static constexpr const char* kRootName = "multiplayer_server";

    void create() override;
    void update(float seconds) override;

    // What the last start told: the listen server runs.
    bool server_started = false;

private:
    // The listen server on the chosen mission, then the battle window; on a
    // bind failure the profile window with the error.
    void host_chosen_mission();
    static void show_start_failure(int32_t port);
};

// The host's own player as the listen server joins it: the selected
// profile's name, skin, banner and face (a nameless host without one).
[[nodiscard]] network::JoinProfile host_join_profile();
// The chosen scene and template of the hosted game as the players are told them.
[[nodiscard]] network::MissionDescription hosted_mission_description(uint32_t seed);

}  // namespace zyn::windows
