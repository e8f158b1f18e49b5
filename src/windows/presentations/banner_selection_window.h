#pragma once
// BannerSelectionWindow (WindowId::banner_selection, root
// "banner_selection"): the whole screen is the module's
// "prsnt_game_profile_banner_selection". When it ends, a presentation the
// module queued on the Game's pending-screen stack follows in the same
// root; otherwise the profile window opens. A module without the
// presentation shows the "load_window" background until the last
// presentation's duration has passed.

#include "windows/presentations/presentation_host_window.h"

namespace zyn::windows {

class BannerSelectionWindow final : public PresentationHostWindow {
public:
    static constexpr const char* kRootName = "banner_selection";

    void create() override;
    void update(float seconds) override;
};

}  // namespace zyn::windows
