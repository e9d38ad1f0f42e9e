/*
 * Looks up scheduling info by pid in a table the test fills; an unlisted pid gives nullopt, not a
 * default-built value.
 */
#pragma once

#include "platform/ProcessScheduling.h"

#include <QHash>

namespace kestrova::platform::fake {

class FakeProcessScheduling final : public ProcessScheduling {
public:
    std::optional<ProcessSchedulingInfo> read(qint32 pid) const override {
        if (auto it = table.constFind(pid); it != table.constEnd()) return *it;
        return std::nullopt;
    }
    QHash<qint32, ProcessSchedulingInfo> table;
};

} // namespace kestrova::platform::fake
