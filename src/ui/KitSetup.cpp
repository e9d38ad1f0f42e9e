#include "ui/KitSetup.h"

#include "progression/arcade/ArcadeStyle.h"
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
    // The arcade views sit below the kit and draw symbols through the kit's own view of them.
    arcade::ArcadeStyle::instance().setSymbolView(QUrl(QStringLiteral("qrc:/Kestrova/UI/KitSymbol.qml")));
    if (qGuiApp) {
        QFont font(theme.fontFamily());
        font.setPixelSize(13);
        QGuiApplication::setFont(font);
    }
}

} // namespace kestrova::ui
