#include "overview/TopAppsListModel.h"

#include "platform/FileManager.h"
#include "platform/Port.h"

namespace kestrova::overview {

QStringList TopAppsList::menuEntries(const TopAppsRow& row, bool canQuit) {
    QStringList entries;
    if (canQuit && !row.pids.isEmpty()) entries << QStringLiteral("Quit") << QStringLiteral("Force Quit");
    // The divider stands before the reveal entry even when there are no quit entries above it.
    if (row.bundleURL) entries << QStringLiteral("-") << QStringLiteral("Show in File Manager");
    return entries;
}

QStringList TopAppsList::menuEntriesFor(const QVariant& row, bool canQuit) const {
    return menuEntries(row.value<TopAppsRow>(), canQuit);
}

std::optional<QString> TopAppsList::revealInFileManager(const QUrl& url) {
    return platform::port<platform::FileManager>().showItem(url);
}

} // namespace kestrova::overview
