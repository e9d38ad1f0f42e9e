/*
 * Keeps the one set of hooks, made on the first call.
 */
#include "app/WindowBridge.h"

namespace kestrova::app {

WindowBridge& WindowBridge::shared() {
    static WindowBridge bridge;
    return bridge;
}

} // namespace kestrova::app
