#pragma once

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QQuickWindow;

namespace kestrova::shot {

// What a walk over a window's items checks, and where: each finding names the page, the size, the scheme and
// the item.
struct WalkPlan {
    QString page;
    QString scheme;          // "light" or "dark"
    QList<QSize> sizes;      // the window is resized to each in turn and walked there
    bool clickGroups = true; // click one unchosen member of each chip set or segmented control
};

// WCAG's contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// Walks every visible item of `window` at each size of `plan`: text cut without an ellipsis, an item past the
// window's edge outside a scrolling view, text over text, text below 4.5:1 (3:1 for large figures) against
// the pixels it stands on, a disabled control drawn like its enabled self, and a chip whose model took a click
// that its pixels do not show. Returns the findings, one line each.
QStringList walkWindow(QQuickWindow* window, const WalkPlan& plan);

} // namespace kestrova::shot
