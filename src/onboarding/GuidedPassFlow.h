#pragma once

#include "cleanup/CacheManager.h"
#include "onboarding/GuidedPass.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kestrova::onboarding {

// What the guided first clean card shows and does, over the cache manager: it builds the offer (again
// whenever the number of items changes), scans once when nothing is known, moves the offered items that
// are still graded `rebuilds` through the cache manager and records the drop in its total.
class GuidedPassFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::cleanup::CacheManager* cache READ cache WRITE setCache NOTIFY changed)
    // "looking", "offer", "nothing" or "done".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(QString offerText READ offerText NOTIFY changed)
    Q_PROPERTY(QString heldBackText READ heldBackText NOTIFY changed) // empty when nothing is held back
    Q_PROPERTY(QString moveLabel READ moveLabel NOTIFY changed)
    Q_PROPERTY(QString doneText READ doneText NOTIFY changed)
public:
    explicit GuidedPassFlow(QObject* parent = nullptr);

    cleanup::CacheManager* cache() const { return cache_; }
    // Set once the card is on screen: the offer is built and, with nothing known, the one scan starts.
    void setCache(cleanup::CacheManager* cache);

    QString state() const;
    bool working() const { return working_; }
    QString offerText() const;
    QString heldBackText() const;
    QString moveLabel() const;
    QString doneText() const;
    const std::optional<GuidedPass>& pass() const { return pass_; }
    static QString offerTextFor(const GuidedPass& pass);
    static QString heldBackTextFor(const GuidedPass& pass);
    const std::optional<quint64>& freed() const { return freed_; }

    // Moves what the shown offer still covers; nothing while a move runs or before there is an offer.
    Q_INVOKABLE void move();

signals:
    void changed();

private:
    void itemsChanged();

    QPointer<cleanup::CacheManager> cache_;
    std::optional<GuidedPass> pass_;
    qsizetype knownCount_ = -1;
    bool working_ = false;
    std::optional<quint64> freed_;
};

} // namespace kestrova::onboarding
