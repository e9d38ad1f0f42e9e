/*
 * Answers each snapshot request with a copy of a value the test sets, and counts the requests
 * atomically.
 */
#pragma once

#include "platform/AudioSystem.h"

#include <atomic>

namespace kestrova::platform::fake {

class FakeAudioSystem final : public AudioSystem {
public:
    AudioSnapshot snapshot() override {
        ++calls;
        return value;
    }
    AudioSnapshot value;
    std::atomic<int> calls{0};
};

} // namespace kestrova::platform::fake
