#pragma once

#include "platform/StatusItemHost.h"

namespace kestrova::platform::fake {

// A tray whose presence a test sets; keeps what the program last showed.
class FakeStatusItemHost final : public StatusItemHost {
public:
    bool available = true;
    bool shown = false;
    QString label, tooltip, symbol;
    QList<StatusIconPixmap> pixmaps;
    bool isAvailable() const override { return available; }
    bool show() override { return shown = available; }
    void setLabel(const QString& l, const QString& t) override {
        label = l;
        tooltip = t;
    }
    void setSymbol(const QString& s, const QList<StatusIconPixmap>& p) override {
        symbol = s;
        pixmaps = p;
    }
};

} // namespace kestrova::platform::fake
