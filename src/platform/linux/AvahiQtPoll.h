#pragma once

#include <avahi-common/watch.h>

namespace kestrova::platform::linux_ {

// Avahi's main-loop abstraction on the Qt event loop of the calling thread (socket notifiers and
// single-shot timers), so the client's callbacks run on the main thread with everything else.
const AvahiPoll* qtAvahiPoll();

} // namespace kestrova::platform::linux_
