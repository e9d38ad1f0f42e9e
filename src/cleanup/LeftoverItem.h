#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

namespace kestrova::cleanup {

// One file or folder an application left in the user's folders.
struct LeftoverItem {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QUrl url MEMBER url)
    Q_PROPERTY(QString category MEMBER category)
    Q_PROPERTY(quint64 sizeBytes MEMBER sizeBytes)
    Q_PROPERTY(QString appPath MEMBER appPath)
public:
    QString id; // the item's full path
    QUrl url;
    QString category; // the label of the folder it was found in
    quint64 sizeBytes = 0;
    // The bundle path of the application it was found for: a result never passes for another app's.
    QString appPath;

    bool operator==(const LeftoverItem&) const = default;
};

} // namespace kestrova::cleanup

Q_DECLARE_METATYPE(kestrova::cleanup::LeftoverItem)
