#pragma once

#include "platform/AppIdentity.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <mutex>

namespace kestrova::platform::linux_ {

// Finds the desktop entry of a program: first from the systemd unit it was launched in, then by
// matching its executable against the Exec and TryExec lines of the installed entries. The entries
// come from the XDG data directories (and the Flatpak and snap export folders), read on first use
// and again whenever one of the application folders changes.
class DesktopAppIdentity final : public AppIdentity {
public:
    DesktopAppIdentity() = default;
    // Folders to search instead of the XDG ones (each an applications folder's parent).
    explicit DesktopAppIdentity(QStringList dataDirs);

    std::optional<AppEntry> resolve(const QString& executablePath,
                                    const std::optional<QString>& scope) override;

    // Desktop ids a launch unit may name, most specific first.
    static QStringList desktopIdCandidates(const QString& unit);

private:
    struct Entry {
        QString name;
        QUrl url;
    };
    QStringList dataDirs() const;
    QString signature(const QStringList& appDirs) const;
    void rebuild(const QStringList& appDirs);
    void addEntry(const QString& id, const QString& file);

    std::mutex mutex_;
    std::optional<QStringList> fixedDirs_;
    QString signature_;
    bool built_ = false;
    QHash<QString, Entry> byId_;
    QHash<QString, QString> byExecutable_; // executable path → desktop id; empty id when ambiguous
};

} // namespace kestrova::platform::linux_
