#pragma once

#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace kestrova::platform {

class FileManager {
public:
    virtual ~FileManager() = default;
    // Opens a file manager window with the item selected. Absent on success, else why it failed.
    virtual std::optional<QString> showItem(const QUrl& fileUrl) = 0;
    // Opens a file manager window on the folder itself. Absent on success, else why it failed.
    virtual std::optional<QString> showFolder(const QUrl& folderUrl) = 0;

    static std::shared_ptr<FileManager> makeDefault();
};

} // namespace kestrova::platform
