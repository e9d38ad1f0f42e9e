/*
 * Exposes a cleaner's phase to QML as ready-to-bind properties. The phase is not copied: each
 * getter asks the cleaner again, and a phase change there is passed on through the single changed
 * signal, which makes all the bindings re-read. Pointer hover and the wish for a status line are
 * set from outside and combined with the phase. When the cleaner is missing or destroyed, the idle
 * phase takes its place.
 */
#pragma once

#include "overview/MemoryCleaner.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrova::overview {

// What the clean controls (the popover's menu row and the standalone button with its status line) show
// for the cleaner's phase. Colours are theme property names.
class MemoryCleanControlsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::overview::MemoryCleaner* cleaner READ cleaner WRITE setCleaner NOTIFY changed)
    Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY changed)
    Q_PROPERTY(bool showsStatus READ showsStatus WRITE setShowsStatus NOTIFY changed)

    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(QString menuRowText READ menuRowText NOTIFY changed)
    Q_PROPERTY(QString menuRowColor READ menuRowColor NOTIFY changed)
    Q_PROPERTY(bool menuRowHoverFill READ menuRowHoverFill NOTIFY changed)
    Q_PROPERTY(bool statusVisible READ statusVisible NOTIFY changed)
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
public:
    using QObject::QObject;

    MemoryCleaner* cleaner() const { return cleaner_; }
    void setCleaner(MemoryCleaner* cleaner);
    bool hovering() const { return hovering_; }
    void setHovering(bool v) { set(hovering_, v); }
    bool showsStatus() const { return showsStatus_; }
    void setShowsStatus(bool v) { set(showsStatus_, v); }

    bool running() const { return phase().kind == MemoryCleaner::PhaseKind::running; }
    bool enabled() const;
    QString menuRowText() const;
    QString menuRowColor() const;
    bool menuRowHoverFill() const;
    bool statusVisible() const;
    QString statusColor() const;
    // An idle phase has no text and gives an empty string. The running text is returned as well,
    // although statusVisible() hides the line then.
    QString statusText() const { return phase().statusText().value_or(QString()); }

signals:
    void changed();

private:
    // Emitting only on a real change keeps bindings from being evaluated again for nothing.
    void set(bool& field, bool v) {
        if (field == v) return;
        field = v;
        emit changed();
    }
    MemoryCleaner::Phase phase() const { return cleaner_ ? cleaner_->phase() : MemoryCleaner::Phase::idle(); }

    // The model does not own the cleaner; the guarded pointer turns null when it is destroyed
    // elsewhere.
    QPointer<MemoryCleaner> cleaner_;
    bool hovering_ = false;
    bool showsStatus_ = false;
};

} // namespace kestrova::overview
