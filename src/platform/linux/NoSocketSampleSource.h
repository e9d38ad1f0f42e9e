#pragma once

#include "platform/SocketSampleSource.h"

namespace kestrova::platform::linux_ {

// The source while no kernel socket reader is built in: every sample fails and says so.
class NoSocketSampleSource final : public SocketSampleSource {
public:
    SocketSampleResult sample() override;
};

} // namespace kestrova::platform::linux_
