#pragma once

class QQmlEngine;

namespace kestrova::ui {

// Prepares an engine for the kit: the module import path (Qt 6.4 puts static modules under "qrc:/"),
// the theme's font as the application font, and the theme and stillness flag created before any view
// reads them.
void installKit(QQmlEngine& engine);

} // namespace kestrova::ui
