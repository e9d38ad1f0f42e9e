/*
 * Adds the import path and creates both singletons, then sets a 13-pixel application font only if
 * a QGuiApplication exists at that point.
 */
#include "ui/KitSetup.h"

#include "ui/Motion.h"
#include "ui/Theme.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlEngine>

namespace kestrova::ui {

void installKit(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    Theme& theme = Theme::instance();
    StillnessReader::instance();
    if (qGuiApp) {
        QFont font(theme.fontFamily());
        font.setPixelSize(13);
        QGuiApplication::setFont(font);
    }
}

} // namespace kestrova::ui
