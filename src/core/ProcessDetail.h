#pragma once

#include <QString>

namespace kestrova::core {

// How deep the system sampler looks: system totals only, or every process on each pass.
enum class ProcessDetail { totals, full };

inline QString toString(ProcessDetail detail) {
    return detail == ProcessDetail::full ? QStringLiteral("full") : QStringLiteral("totals");
}

} // namespace kestrova::core
