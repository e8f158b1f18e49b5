#pragma once
// The windows over the real subsystems once a copy of the Sample module
// (as "Mod", without [General] bMainMenuScene) has loaded through the
// module loading window: a stand-in noting how it was opened in every
// window slot but the game-starting window's, every line the log accepts
// recorded in order, the module's Lua noting its savegame load event and
// the module's hook of a loaded savegame. Everything goes back afterwards.

#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"
#include "windows/presentations/presentation_windows_fixture.h"

namespace zyn::windows {

class LoadedSampleTest : public app::AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The lines logged since the module loaded, in order.
    [[nodiscard]] static const std::vector<std::string>& logged_lines();
    // What the campaign runner's digest covers: the campaign clock and its
    // counters, and every live party with its place, plan and troops. (A
    // start re-equips the regular troops from their inventories, so their
    // equipment is not part of it.)
    [[nodiscard]] static std::string campaign_summary();

    std::vector<Opening> openings;
    test_support::SettingsGuard<config::settings::GeneralSettings> m_general{config::settings::general};
    test_support::AllSeamsGuard seams;  // made before the wiring, so the wiring is undone afterwards
};

}  // namespace zyn::windows
