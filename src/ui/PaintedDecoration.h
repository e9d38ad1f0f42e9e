#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// What the kit's still decorations share: drawn once into an image and copied on each frame, redrawn
// only when a property of their look or their size changes, and never taking pointer input.
//
// A vector shape under the software renderer is stroked and filled again on every frame that touches
// it; a decoration that does not move costs a copy instead.
class PaintedDecoration : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit PaintedDecoration(QQuickItem* parent = nullptr) : QQuickPaintedItem(parent) {
        setAntialiasing(true);
        setAcceptedMouseButtons(Qt::NoButton);
        setAcceptHoverEvents(false);
        connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
        connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
    }

signals:
    void lookChanged();

protected:
    template <typename T> void set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        emit lookChanged();
        update();
    }
};

} // namespace kestrova::ui
