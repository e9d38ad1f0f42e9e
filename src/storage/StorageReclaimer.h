#pragma once

#include <QObject>
#include <functional>

namespace kestrova::storage {

// The review-and-trash engine of one storage location. Not built yet: it moves nothing.
class StorageReclaimer : public QObject {
    Q_OBJECT
public:
    explicit StorageReclaimer(QObject* parent = nullptr);

    // Bytes moved to the Trash and the number of items, after a successful move.
    std::function<void(quint64 bytes, qint64 items)> onReclaimed;
};

} // namespace kestrova::storage
