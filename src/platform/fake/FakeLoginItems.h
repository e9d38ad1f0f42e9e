#pragma once

#include "platform/LoginItems.h"

namespace kestrova::platform::fake {

// A login-item service whose status and failures a test sets; counts the calls made to it.
class FakeLoginItems final : public LoginItems {
public:
    Status current = Status::notRegistered;
    Status afterRegister = Status::enabled;
    std::optional<QString> nextFailure;
    mutable int statusQueries = 0;
    int changes = 0;

    Status status() const override {
        ++statusQueries;
        return current;
    }
    std::optional<QString> registerMain() override {
        ++changes;
        if (auto failure = std::exchange(nextFailure, std::nullopt)) return failure;
        current = afterRegister;
        return std::nullopt;
    }
    std::optional<QString> unregisterMain() override {
        ++changes;
        if (auto failure = std::exchange(nextFailure, std::nullopt)) return failure;
        current = Status::notRegistered;
        return std::nullopt;
    }
};

} // namespace kestrova::platform::fake
