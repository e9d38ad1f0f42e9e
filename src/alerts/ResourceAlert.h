#pragma once

#include <QMetaType>
#include <QString>

namespace kestrova::alerts {

// One raised alert.
struct ResourceAlert {
    QString id;
    QString resource;
    QString severity;
    QString title;
    QString message;
    QString suggestion;
    QString mitigation;
    QString actionLabel;
    bool operator==(const ResourceAlert&) const = default;
};

} // namespace kestrova::alerts
