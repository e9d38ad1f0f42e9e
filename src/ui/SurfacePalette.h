#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// The six colours the program draws text and wells with on its dark surfaces.
struct SurfacePalette {
    QColor text;   // primary text
    QColor label;  // labels and secondary text
    QColor muted;  // muted text
    QColor dim;    // dimmed text and marks
    QColor well;   // fill of recessed wells
    QColor edge;   // hairline borders

    // The shared dark-surface palette, assembled from the constants below.
    static const SurfacePalette& standard();
};

namespace surface {
const QColor& text();
const QColor& label();
const QColor& muted();
const QColor& dim();
const QColor& well();
const QColor& edge();
// White at opacity 0.1.
const QColor& faint();
// The floating panel's ink, behind its readouts.
const QColor& panelInk();
} // namespace surface

// The palette for views: `SurfacePalette.label` and so on.
class SurfacePaletteQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SurfacePalette)
    QML_SINGLETON
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor label READ label CONSTANT)
    Q_PROPERTY(QColor muted READ muted CONSTANT)
    Q_PROPERTY(QColor dim READ dim CONSTANT)
    Q_PROPERTY(QColor well READ well CONSTANT)
    Q_PROPERTY(QColor edge READ edge CONSTANT)
    Q_PROPERTY(QColor faint READ faint CONSTANT)
    Q_PROPERTY(QColor panelInk READ panelInk CONSTANT)
public:
    using QObject::QObject;
    QColor text() const { return SurfacePalette::standard().text; }
    QColor label() const { return SurfacePalette::standard().label; }
    QColor muted() const { return SurfacePalette::standard().muted; }
    QColor dim() const { return SurfacePalette::standard().dim; }
    QColor well() const { return SurfacePalette::standard().well; }
    QColor edge() const { return SurfacePalette::standard().edge; }
    QColor faint() const { return surface::faint(); }
    QColor panelInk() const { return surface::panelInk(); }
};

} // namespace kestrova::ui
