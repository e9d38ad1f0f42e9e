#pragma once

#include "core/ReclaimRank.h"

#include <QMetaType>
#include <QString>

namespace kestrova::core {

// The grade of anything the program offers to move to the trash, with the reason shown beside it.
struct ReclaimVerdict {
    Q_GADGET
    Q_PROPERTY(kestrova::core::ReclaimRank rank MEMBER rank)
    Q_PROPERTY(QString reason MEMBER reason)
public:
    ReclaimRank rank = ReclaimRank::rebuilds;
    QString reason;

    friend bool operator==(const ReclaimVerdict&, const ReclaimVerdict&) = default;
};

} // namespace kestrova::core

Q_DECLARE_METATYPE(kestrova::core::ReclaimVerdict)
