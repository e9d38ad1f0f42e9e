#pragma once

#include "platform/AppPaths.h"

#include <QByteArray>
#include <functional>

namespace kestrova::platform::linux_ {

// This user's home folder as the password database has it; empty where it has none.
QString passwdHome();

// The XDG base-directory rules: a variable counts only when it is set to an absolute path, else the
// folder below $HOME (or the password database's home) is used.
class XdgAppPaths final : public AppPaths {
public:
    using Environment = std::function<QByteArray(const char* name)>;

    // `environment` reads a variable (empty when unset); `procRoot` is where /proc is found.
    explicit XdgAppPaths(Environment environment = {}, QString procRoot = QStringLiteral("/"));

    std::optional<QString> applicationSupportDir() const override;
    std::optional<QString> cachesDir() const override;
    std::optional<QString> configHome() const override;
    QString homeDir() const override;
    QString executablePath() const override;
    std::optional<QString> installedPrefix() const override;

    // The prefix an executable at this path is installed under, by the rule of installedPrefix().
    static std::optional<QString> installedPrefixOf(const QString& executable);

private:
    std::optional<QString> base(const char* variable, const char* fallbackBelowHome) const;

    Environment environment_;
    QString procRoot_;
};

} // namespace kestrova::platform::linux_
