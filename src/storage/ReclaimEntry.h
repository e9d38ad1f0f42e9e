#pragma once

#include "core/ReclaimVerdict.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>

namespace kestrova::storage {

// One top-level item of a reviewed location. Its identity is the path of its url.
struct ReclaimEntry {
    QUrl url;
    QString name;
    quint64 sizeBytes = 0;
    bool isDirectory = false;
    qint64 childCount = 0;
    std::optional<QDateTime> modificationDate;
    core::ReclaimVerdict verdict;

    QString id() const { return url.path(); }
    friend bool operator==(const ReclaimEntry&, const ReclaimEntry&) = default;
};

} // namespace kestrova::storage
