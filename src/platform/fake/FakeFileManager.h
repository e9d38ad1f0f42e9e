/*
 * Records each URL it is asked to show, files and folders in separate lists, and returns the one
 * failure both calls share.
 */
#pragma once

#include "platform/FileManager.h"

#include <QList>

namespace kestrova::platform::fake {

class FakeFileManager final : public FileManager {
public:
    std::optional<QString> showItem(const QUrl& fileUrl) override {
        shown << fileUrl;
        // The failure is not used up: it is returned until the test resets it.
        return failure;
    }
    std::optional<QString> showFolder(const QUrl& folderUrl) override {
        shownFolders << folderUrl;
        return failure;
    }
    QList<QUrl> shown;
    QList<QUrl> shownFolders;
    std::optional<QString> failure;
};

} // namespace kestrova::platform::fake
