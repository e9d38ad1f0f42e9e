#pragma once

#include <functional>

namespace kestrova::menubar {

// What the floating monitor view asks of the shell and the panel controller, which sit above it: each
// hook is filled in by the program's owner and does nothing while absent. Main thread only.
struct FloatingPanelHooks {
    std::function<void()> hideFloating;
    std::function<void()> showMain;
    std::function<void()> applyFloatingLevel;
    std::function<void()> applyFloatingGround;
    // Claims (true) or withdraws the panel's monitor demand.
    std::function<void(bool)> setDemand;

    static FloatingPanelHooks& shared() {
        static FloatingPanelHooks hooks;
        return hooks;
    }
};

} // namespace kestrova::menubar
