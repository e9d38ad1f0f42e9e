#pragma once

#include <QString>

namespace kestrova::aiusage_views {

// One status line of a settings row: its text, its symbol name ("" for none) and its tone ("orange",
// "secondary", "tertiary", "" when there is no line).
struct SettingsStatus {
    QString text;
    QString symbol;
    QString tone;
    friend bool operator==(const SettingsStatus&, const SettingsStatus&) = default;
};

} // namespace kestrova::aiusage_views
