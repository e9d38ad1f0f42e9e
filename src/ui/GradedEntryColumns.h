#pragma once

#include "core/Formatters.h"
#include "core/Plural.h"
#include "core/ReclaimRank.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

namespace kestrova::ui {

// The columns of a table of graded folder entries (the cache inspector's listing, a reviewed location's
// items). Such a table derives from this beside KeyedTableModel, hands `roleNames()` and `Selected` to it
// and reads its cells with `cell`. `Entry` has a name, a size, a kind, a child count, a modification date
// and a verdict.
struct GradedEntryColumns {
    enum Role { EntryId = Qt::UserRole + 1, Name, Rank, Reason, IsDirectory, KindText, SizeText, ModifiedText, Selected };

    static QHash<int, QByteArray> roleNames() {
        return {{EntryId, "entryId"},         {Name, "name"},         {Rank, "rank"},
                {Reason, "reason"},           {IsDirectory, "isDirectory"}, {KindText, "kindText"},
                {SizeText, "sizeText"},       {ModifiedText, "modifiedText"}, {Selected, "selected"}};
    }

    template <class Entry>
    static QVariant cell(const Entry& e, const QString& id, int role) {
        switch (role) {
        case EntryId: return id;
        case Name: return e.name;
        case Rank: return core::rawValue(e.verdict.rank);
        case Reason: return e.verdict.reason;
        case IsDirectory: return e.isDirectory;
        case KindText:
            if (!e.isDirectory) return QStringLiteral("File");
            return QStringLiteral("Folder — %1 item%2").arg(e.childCount).arg(core::pluralSuffix(e.childCount));
        case SizeText: return core::formatBytes(e.sizeBytes);
        case ModifiedText: return core::formatDate(e.modificationDate);
        default: return {};
        }
    }
};

} // namespace kestrova::ui
