#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QtGlobal>

namespace kestrova::alerts {

struct AdviceTrashCounts {
    qint64 moved = 0;
    qint64 failed = 0; // refused by the guard, or the move failed
    bool operator==(const AdviceTrashCounts&) const = default;
};

// Moves the advisor's items to the Trash, in order, each only after the advisor's rule (inside the home
// or a temporary folder) and the guard every trash of the program shares; what moves is the entry the
// guard judged, a link as the link. Refusals count as failed without a log entry; a failed move is logged
// under "storage" and the rest go on. Nothing is deleted. Blocks on the file system: run it away from the
// main thread.
AdviceTrashCounts trashAdviceItems(const QList<QUrl>& urls);

// The outcome line: "Moved 1 item to the Trash." when nothing failed, else "Moved 2; 1 couldn't be moved."
QString trashOutcomeMessage(const AdviceTrashCounts& counts);

} // namespace kestrova::alerts
