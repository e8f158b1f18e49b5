#pragma once
// CreditsWindow (WindowId::credits, second_credits and third_credits, root
// "credits"): runs the module's "prsnt_game_credits" under its root for as
// long as the presentation's duration asks (measured from the
// presentation's start), then opens its next window; 100 leaves the next
// screen to game flow. Without the presentation it shows the "load_window"
// background and moves on once the last presentation's duration has passed.

#include "windows/presentations/presentation_host_window.h"

namespace zyn::windows {

class CreditsWindow final : public PresentationHostWindow {
public:
    static constexpr const char* kRootName = "credits";

    void create() override;
    void update(float seconds) override;
};

}  // namespace zyn::windows
