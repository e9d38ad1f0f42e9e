#pragma once

#include <QObject>
#include <QString>

namespace kestrova::core {
class UserDefaults;
}

namespace kestrova::app {

// Remembers which version of the License Agreement and Privacy Policy the user accepted. Only the
// current version text counts; a new version makes every earlier acceptance lapse.
class LegalService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAccepted READ isAccepted NOTIFY isAcceptedChanged)
public:
    static inline const QString currentVersion = QStringLiteral("2026-11-13");
    static inline const QString versionKey = QStringLiteral("legalAcceptedVersion");
    static inline const QString dateKey = QStringLiteral("legalAcceptedDate");

    explicit LegalService(core::UserDefaults& defaults, QObject* parent = nullptr);

    static bool isCurrentVersionAccepted(const core::UserDefaults& defaults);

    bool isAccepted() const { return isAccepted_; }
    // Stores the version, then the date, and only then publishes the acceptance.
    Q_INVOKABLE void accept();

signals:
    void isAcceptedChanged();

private:
    core::UserDefaults& defaults_;
    bool isAccepted_;
};

} // namespace kestrova::app
