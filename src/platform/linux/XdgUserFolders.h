#pragma once

#include "platform/UserFolders.h"

#include <QByteArray>
#include <functional>

namespace kestrova::platform::linux_ {

// The XDG base and user folders from the environment and $XDG_CONFIG_HOME/user-dirs.dirs, and the
// swap files of <root>/proc/swaps.
class XdgUserFolders final : public UserFolders {
public:
    using Environment = std::function<QByteArray(const char*)>;
    explicit XdgUserFolders(Environment environment = {}, QString root = QStringLiteral("/"));
    UserFolderSet folders() const override;

    // "$HOME/Music" or "/abs" from one user-dirs.dirs value; absent for anything else.
    static std::optional<QString> userDirValue(const QString& value, const QString& home);
    // The file-type entries of a /proc/swaps text, with its octal escapes decoded.
    static QStringList swapFilesIn(const QByteArray& swaps);

private:
    Environment environment_;
    QString root_;
};

} // namespace kestrova::platform::linux_
