/*
 * Provides the default socket sample source, which returns no sample and a fixed message giving
 * the reason, without asking the system for anything.
 */
#include "platform/linux/NoSocketSampleSource.h"

namespace kestrova::platform {

namespace linux_ {
SocketSampleResult NoSocketSampleSource::sample() {
    return {std::nullopt, QStringLiteral("Socket statistics are unavailable: this build has no socket reader.")};
}
} // namespace linux_

std::shared_ptr<SocketSampleSource> SocketSampleSource::makeDefault() {
    return std::make_shared<linux_::NoSocketSampleSource>();
}

} // namespace kestrova::platform
