#pragma once

#include "core/ReclaimRank.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace kestrova::core {

// The user's selection over a table of graded rows (cache items, the entries of a folder or of a
// reviewed location), and the subsets the trash flows read from it. The selection is kept as row ids, so
// it survives a re-scan; it is always read against the rows on show, so a row that a filter hides is
// never handed over. `Row` has a `name`, a `sizeBytes` and a `verdict`; `idOf` gives a row's id.
template <class Row>
class ReclaimSelection {
public:
    using IdOf = QString (Row::*)() const;
    explicit ReclaimSelection(IdOf idOf) : idOf_(idOf) {}

    const QSet<QString>& ids() const { return ids_; }
    bool isEmpty() const { return ids_.isEmpty(); }
    qsizetype size() const { return ids_.size(); }
    bool contains(const QString& id) const { return ids_.contains(id); }
    QString idOf(const Row& row) const { return std::invoke(idOf_, row); }

    // False when the row already was (or was not) selected.
    bool setSelected(const QString& id, bool selected) {
        if (selected == ids_.contains(id)) return false;
        if (selected)
            ids_.insert(id);
        else
            ids_.remove(id);
        return true;
    }
    void toggle(const QString& id) { setSelected(id, !contains(id)); }
    void assign(const QStringList& ids) { ids_ = QSet<QString>(ids.begin(), ids.end()); }
    void clear() { ids_.clear(); }
    // Exactly the rows of `rows` graded `rank`: what "Select rebuilds" chooses.
    void selectGraded(const QList<Row>& rows, ReclaimRank rank) {
        QSet<QString> chosen;
        for (const Row& r : rows)
            if (r.verdict.rank == rank) chosen.insert(idOf(r));
        ids_ = chosen;
    }

    // The selected rows among `rows`, in their order.
    QList<Row> selectedOf(const QList<Row>& rows) const {
        QList<Row> out;
        for (const Row& r : rows)
            if (ids_.contains(idOf(r))) out << r;
        return out;
    }
    // The rows a gesture on `rowId` applies to: the selection when the row is part of it, else the row.
    QStringList gestureIds(const QString& rowId) const {
        if (ids_.contains(rowId)) return QStringList(ids_.begin(), ids_.end());
        return {rowId};
    }
    // The first of `rows` whose id is among `ids`; empty when there is none.
    QString firstAmong(const QList<Row>& rows, const QStringList& ids) const {
        const QSet<QString> wanted(ids.begin(), ids.end());
        for (const Row& r : rows)
            if (wanted.contains(idOf(r))) return idOf(r);
        return {};
    }
    // The row of `rows` with the id; null when there is none.
    const Row* find(const QList<Row>& rows, const QString& id) const {
        for (const Row& r : rows)
            if (idOf(r) == id) return &r;
        return nullptr;
    }

    // The rows a ceiling shows: those graded at or below it.
    static QList<Row> upTo(const QList<Row>& rows, ReclaimRank ceiling) {
        QList<Row> out;
        for (const Row& r : rows)
            if (r.verdict.rank <= ceiling) out << r;
        return out;
    }
    static QList<Row> graded(const QList<Row>& rows, ReclaimRank rank) {
        QList<Row> out;
        for (const Row& r : rows)
            if (r.verdict.rank == rank) out << r;
        return out;
    }
    // What may go to the trash: everything but what is protected.
    static QList<Row> trashable(const QList<Row>& rows) {
        QList<Row> out;
        for (const Row& r : rows)
            if (r.verdict.rank != ReclaimRank::protected_) out << r;
        return out;
    }
    static QStringList names(const QList<Row>& rows) {
        QStringList out;
        for (const Row& r : rows) out << r.name;
        return out;
    }
    // "name — reason" a row: what a warning about rows that hold state lists.
    static QStringList namesAndReasons(const QList<Row>& rows) {
        QStringList out;
        for (const Row& r : rows) out << r.name + QStringLiteral(" — ") + r.verdict.reason;
        return out;
    }
    static quint64 totalBytes(const QList<Row>& rows) {
        quint64 sum = 0;
        for (const Row& r : rows) sum += r.sizeBytes;
        return sum;
    }

private:
    IdOf idOf_;
    QSet<QString> ids_;
};

// The first `shown` lines, each after a bullet, and a last bullet telling how many more there are.
inline QString bulletLines(const QStringList& lines, qsizetype shown) {
    QString text = QStringLiteral("• ") + lines.mid(0, shown).join(QStringLiteral("\n• "));
    if (lines.size() > shown) text += QStringLiteral("\n• …and %1 more").arg(lines.size() - shown);
    return text;
}

} // namespace kestrova::core
