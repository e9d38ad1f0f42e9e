#pragma once

#include <functional>

namespace kestrova::app {

// Process-wide hooks through which any view reaches the shell without holding it. Each is absent until
// its owner fills it in; callers use call(), which does nothing for an absent hook. Main thread only.
struct WindowBridge {
    using Action = std::function<void()>;

    Action openMain;            // open or raise the dashboard window (set by the window's owner)
    Action showMain;            // the delegate's showDashboard
    Action toggleFloating;
    Action hideFloating;
    Action applyFloatingLevel;
    Action applyFloatingGround;
    Action quit;                // the quit path with its failsafe

    static WindowBridge& shared();
    static void call(const Action& action) {
        if (action) action();
    }
};

} // namespace kestrova::app
