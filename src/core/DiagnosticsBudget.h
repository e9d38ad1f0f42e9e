#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kestrova::core {

// The byte budget of a folder of files: which to delete, oldest first, until the rest fits.
struct DiagnosticsBudget {
    struct Entry {
        QString name;
        std::int64_t bytes = 0;
        QDateTime date;
    };

    // Protected names stay and keep counting towards the total; equal dates keep their input order.
    static QStringList filesToDelete(const QList<Entry>& entries, std::int64_t budget, const QSet<QString>& protectedNames = {});
};

} // namespace kestrova::core
