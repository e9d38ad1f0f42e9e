#pragma once

#include "core/AdviceButton.h"
#include "core/ReclaimVerdict.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrova::core {

// One item inside an advice card, identified by `id`.
struct AdviceRow {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    std::optional<std::uint64_t> bytes;
    QList<AdviceButton> buttons;
    std::optional<ReclaimVerdict> verdict;

    friend bool operator==(const AdviceRow&, const AdviceRow&) = default;
};

} // namespace kestrova::core
