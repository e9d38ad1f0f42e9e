#pragma once

#include "core/LaunchItemOrigin.h"

#include <QMetaType>
#include <QString>
#include <QUrl>
#include <optional>

namespace kestrova::core {

// One startup item (an autostart entry or a user service).
struct LaunchItem {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString program MEMBER program)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QUrl source READ sourceOrEmpty)
    Q_PROPERTY(bool isLoaded MEMBER isLoaded)
    Q_PROPERTY(kestrova::core::LaunchItemOrigin origin MEMBER origin)
    Q_PROPERTY(QString displayName READ displayName)
public:
    QString id; // the path of the item's file
    QString label;
    QString program;
    QString kind; // display label of where it was found
    std::optional<QUrl> source;
    bool isLoaded = false;
    LaunchItemOrigin origin = LaunchItemOrigin::installed;

    QString identity() const { return id; }
    QUrl sourceOrEmpty() const { return source.value_or(QUrl()); }

    // Reverse-domain labels lose their vendor prefix: "com.corp.backup.agent" reads "backup agent".
    QString displayName() const;
};

} // namespace kestrova::core

Q_DECLARE_METATYPE(kestrova::core::LaunchItem)
