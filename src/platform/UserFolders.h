#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kestrova::platform {

// The folders where a user's space goes, as this session names them. All paths are absolute and
// cleaned; a user folder the session has turned off (pointed at the home folder itself) is absent.
struct UserFolderSet {
    QString home;
    QString dataHome, configHome, cacheHome, stateHome;
    std::optional<QString> desktop, documents, downloads, music, pictures, videos, templates, publicShare;
    QStringList swapFiles; // swap held in plain files, not partitions
};

class UserFolders {
public:
    virtual ~UserFolders() = default;
    virtual UserFolderSet folders() const = 0;

    static std::shared_ptr<UserFolders> makeDefault();
};

} // namespace kestrova::platform
