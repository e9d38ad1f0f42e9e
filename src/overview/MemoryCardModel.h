#pragma once

#include "core/AppUsage.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace kestrova::overview {

// One part of the memory card's breakdown bar: an application, or everything after the leading ones.
struct MemorySegment {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(quint64 bytes MEMBER bytes)
    Q_PROPERTY(QString color MEMBER color)
public:
    QString id;
    QString name;
    quint64 bytes = 0;
    QString color; // theme colour name

    static inline const QString otherID = QStringLiteral("…other");

    // The eight colours applications take in turn.
    static const QList<QString>& palette();
    // The largest applications (at most `limit`, each holding at least 0.5 % of `total`), then
    // "Other processes" when the rest reaches that threshold too. Empty when total is 0.
    static QList<MemorySegment> segments(const QList<core::AppUsage>& apps, quint64 total, int limit);

    bool operator==(const MemorySegment&) const = default;
};

// What the memory card's text says, apart from the layout.
namespace MemoryCard {

// "%.1f%%" of bytes / total, or "—" without a total.
QString shareText(quint64 bytes, quint64 total);
// "Normal", "Warning" or "Critical" with its colour name.
std::pair<QString, QString> pressureChip(qint64 level);
// "<name> — <memory-style amount> (<share>)".
QString segmentTooltip(const MemorySegment& segment, quint64 total);

// The status line: the hovered segment wins, then the cleaner's gain, then the used memory.
struct StatusLine {
    enum class Kind { segment, freed, used };
    Kind kind = Kind::used;
    QString text;     // the segment's name, "Freed …" or the used amount
    QString detail;   // segment only: "<amount> · <share>"
    QString color;    // segment only: its colour
    bool operator==(const StatusLine&) const = default;
};
StatusLine statusLine(const std::optional<MemorySegment>& hovered, std::optional<quint64> freedWhileDone,
                      quint64 usedBytes, quint64 totalBytes);

// Bar widths: width × bytes / total, never below 2 points (0 without a total, still at least 2).
double segmentWidth(double barWidth, quint64 bytes, quint64 total);
// Where the segment at `index` starts: the widths of those before it, each followed by a 1-point gap.
double segmentOffset(double barWidth, const QList<MemorySegment>& segments, qsizetype index, quint64 total);

} // namespace MemoryCard

} // namespace kestrova::overview

Q_DECLARE_METATYPE(kestrova::overview::MemorySegment)
