#pragma once

#include "core/AdviceButton.h"
#include "core/AdviceCategory.h"
#include "core/AdviceRow.h"
#include "core/ReclaimVerdict.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrova::core {

// One advisor card, identified by `id`. `icon` is a symbol name of the kit's icon table; `impactBytes`
// is what the advice concerns; `verdict` grades the whole card.
struct Advice {
    QString id;
    AdviceCategory category = AdviceCategory::storage;
    QString icon;
    QString title;
    QString detail;
    std::optional<std::uint64_t> impactBytes;
    std::optional<QString> impactLabel;
    QList<AdviceButton> buttons;
    QList<AdviceRow> rows;
    std::optional<ReclaimVerdict> verdict;

    friend bool operator==(const Advice&, const Advice&) = default;
};

} // namespace kestrova::core
