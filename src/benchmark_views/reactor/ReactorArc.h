#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace kestrova::benchmark_views {

// The reactor's charge arc: from twelve o'clock clockwise over `fraction` of the circle (never less
// than 0.004 of it), a round-capped stroke shaded from `topColor` at the top to `bottomColor` at the
// bottom. The circle is the item's width less the stroke, so the whole stroke stays inside the item.
class ReactorArc : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fraction READ fraction WRITE setFraction NOTIFY changed)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed)
    Q_PROPERTY(QColor topColor READ topColor WRITE setTopColor NOTIFY changed)
    Q_PROPERTY(QColor bottomColor READ bottomColor WRITE setBottomColor NOTIFY changed)
public:
    explicit ReactorArc(QQuickItem* parent = nullptr);

    static constexpr double minimumFraction = 0.004;

    double fraction() const { return fraction_; }
    void setFraction(double fraction);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);
    QColor topColor() const { return top_; }
    void setTopColor(const QColor& color);
    QColor bottomColor() const { return bottom_; }
    void setBottomColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    void changedTo();
    double fraction_ = 0;
    double lineWidth_ = 4;
    QColor top_, bottom_;
};

} // namespace kestrova::benchmark_views
