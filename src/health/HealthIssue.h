#pragma once

#include <QString>

namespace kestrova::health {

// One finding about the program's own health.
struct HealthIssue {
    QString id;
    QString message;

    friend bool operator==(const HealthIssue&, const HealthIssue&) = default;
};

} // namespace kestrova::health
