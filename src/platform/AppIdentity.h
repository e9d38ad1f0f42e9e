#pragma once

#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace kestrova::platform {

// The installed application a program belongs to: its desktop entry's name and the entry's file,
// which stands for the application in groupings.
struct AppEntry {
    QString name;
    QUrl entryUrl;
};

class AppIdentity {
public:
    virtual ~AppIdentity() = default;
    // scope is the systemd unit the process was launched in, when it is an app launch.
    virtual std::optional<AppEntry> resolve(const QString& executablePath,
                                            const std::optional<QString>& scope) = 0;

    static std::shared_ptr<AppIdentity> makeDefault();
};

} // namespace kestrova::platform
