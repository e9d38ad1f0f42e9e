#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QObject>
#include <functional>

class QQuickWindow;

namespace kestrova::shot {

// What the command line asked for, beyond the page itself.
struct ShotOptions {
    QSize size;              // invalid: the page's own size
    bool dark = false;       // the theme the desktop's scheme gives (--scheme); pages of one theme use it
    QStringList qmlWarnings; // filled while rendering; any entry fails the run
    // When set, runs on the page's window once it has settled, before the picture is taken.
    std::function<void(QQuickWindow*)> inspect;
};

// Runs the options' inspection, if any, then grabs the window.
QImage inspectAndGrab(QQuickWindow* window, ShotOptions& options);

// One page the tool can render; later pages (sections, the popover, the panel) register here too.
struct ShotPage {
    QString name;        // "gallery", or a section's name
    QString description;
    std::function<QImage(ShotOptions&)> render;
};

const QList<ShotPage>& shotPages();
const ShotPage* findPage(const QString& name);

// Renders one QML file offscreen in a window whose "density" property (the kit's injector) and theme
// are given, waiting until it has drawn.
// `prepare`, when given, sets the loaded page's properties before it is shown; the picture is taken
// `settleMs` after it is shown.
QImage renderQml(const QString& url, int density, bool dark, ShotOptions& options,
                 const std::function<void(QObject* page)>& prepare = {}, int settleMs = 250);

// Runs the event loop for `ms` milliseconds, so monitors sample and views draw.
void settle(int ms);

// The parts beside each other, top-aligned, `gap` apart on `ground`.
QImage sideBySide(const QList<QImage>& parts, const QColor& ground, int gap = 16);

} // namespace kestrova::shot
