#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

namespace kestrova::app {

// The licence text of one open-source component, from a resource named "LICENSE-<name>.txt".
struct ThirdPartyLicense {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString text MEMBER text)
public:
    QString name;
    QString text;  // trimmed, never empty

    friend bool operator==(const ThirdPartyLicense&, const ThirdPartyLicense&) = default;

    // Reads the qualifying files and sorts them by name (case-insensitive, stable); others are skipped.
    static QList<ThirdPartyLicense> loadAll(const QStringList& files);
    // Every ".txt" resource the program carries in its licence folder, in no particular order.
    static QStringList bundledFiles();
};

} // namespace kestrova::app

Q_DECLARE_METATYPE(kestrova::app::ThirdPartyLicense)
