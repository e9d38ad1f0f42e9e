/*
 * Declares the QML side of the reclaim ranks: a badge model holding one rank, its reason and a
 * compact flag, and a legend model listing the ranks. The badge stores just those three values and
 * works out label, symbol, colour and measures from them on each read, so nothing derived can fall
 * out of step.
 */
#pragma once

#include "core/ReclaimRank.h"
#include "core/ReclaimVerdict.h"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::storage {

// The tint of a rank in the current theme.
QColor reclaimRankColor(core::ReclaimRank rank);

// What a ReclaimRankBadge draws for one verdict.
class ReclaimRankBadgeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int rank READ rank WRITE setRank NOTIFY changed)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY changed)
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint NOTIFY changed)
    Q_PROPERTY(bool showsLabel READ showsLabel NOTIFY changed)
    Q_PROPERTY(qreal horizontalInset READ horizontalInset NOTIFY changed)
    Q_PROPERTY(qreal verticalInset READ verticalInset CONSTANT)
    Q_PROPERTY(qreal fillOpacity READ fillOpacity NOTIFY changed)
    Q_PROPERTY(QString tooltip READ reason NOTIFY changed)
    Q_PROPERTY(bool hasTooltip READ hasTooltip NOTIFY changed)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)
public:
    explicit ReclaimRankBadgeModel(QObject* parent = nullptr);

    // For C++ callers that hold a whole verdict; QML sets rank and reason through their own
    // properties, with a signal for each.
    void setVerdict(const core::ReclaimVerdict& verdict);
    // A raw value outside 0…3 is no rank: it is refused and the rank stays as it was.
    int rank() const { return core::rawValue(rank_); }
    void setRank(int raw);
    QString reason() const { return reason_; }
    void setReason(const QString& reason);
    bool compact() const { return compact_; }
    void setCompact(bool compact);

    QString label() const { return core::reclaimRankLabel(rank_); }
    QString symbol() const { return core::reclaimRankSymbol(rank_); }
    QColor tint() const { return reclaimRankColor(rank_); }
    bool showsLabel() const { return !compact_; }
    // Compact drops the side padding together with the label and the fill, leaving the bare
    // symbol; the vertical inset stays 2 either way, which is why its property is constant.
    qreal horizontalInset() const { return compact_ ? 0 : 6; }
    qreal verticalInset() const { return 2; }
    qreal fillOpacity() const { return compact_ ? 0 : 0.12; }
    bool hasTooltip() const { return !reason_.isEmpty(); }
    QString accessibleName() const { return label() + QStringLiteral(". ") + reason_; }

signals:
    // Shared by all the changing properties, because one input moves several: setting compact
    // alters showsLabel, horizontalInset and fillOpacity at once.
    void changed();

private:
    // Shown until a verdict or a valid raw rank arrives.
    core::ReclaimRank rank_ = core::ReclaimRank::rebuilds;
    QString reason_;
    bool compact_ = false;
};

// One entry of the legend.
class ReclaimRankLegendItem {
    // A gadget rather than a QObject, so entries are copied by value and need no owner.
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    Q_PROPERTY(QColor tint MEMBER tint CONSTANT)
    Q_PROPERTY(QString explanation MEMBER explanation CONSTANT)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName CONSTANT)
public:
    QString label, symbol;
    QColor tint;
    QString explanation, accessibleName;
};

// The four ranks in order, as the legend shows them.
class ReclaimRankLegendModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
public:
    explicit ReclaimRankLegendModel(QObject* parent = nullptr);
    QVariantList items() const;
    // The typed list behind items(); static because it depends on the ranks and the theme, not on
    // a model instance.
    static QList<ReclaimRankLegendItem> entries();

signals:
    void itemsChanged();
};

} // namespace kestrova::storage
