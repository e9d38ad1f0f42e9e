/*
 * Holds the fixed colours for dark surfaces as shared constants and gathers six of them into one
 * palette. The whites are translucent, so what lies beneath them shows through, while well() and
 * panelInk() are opaque.
 */
#include "ui/SurfacePalette.h"

namespace kestrova::ui {

namespace {
QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }
} // namespace

// Function-local statics: built once, thread-safely, on first use, and never changed.
namespace surface {
const QColor& text() { static const QColor c = white(0.96); return c; }
const QColor& label() { static const QColor c = white(0.8); return c; }
const QColor& muted() { static const QColor c = white(0.66); return c; }
const QColor& dim() { static const QColor c = white(0.38); return c; }
const QColor& well() { static const QColor c = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 1); return c; }
const QColor& edge() { static const QColor c = white(0.14); return c; }
const QColor& faint() { static const QColor c = white(0.1); return c; }
const QColor& panelInk() { static const QColor c = QColor::fromRgbF(0.043f, 0.047f, 0.055f, 1); return c; }
} // namespace surface

const SurfacePalette& SurfacePalette::standard() {
    // The values are matched to the struct's fields by position, so this order must follow the
    // declaration: text, label, muted, dim, well, edge.
    static const SurfacePalette palette{surface::text(), surface::label(), surface::muted(),
                                        surface::dim(),  surface::well(),  surface::edge()};
    return palette;
}

} // namespace kestrova::ui
