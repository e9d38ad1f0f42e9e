/*
 * Holds the dashboard's selection and uninstall target, and signals only real changes.
 */
#include "core/Navigation.h"

#include "core/Log.h"

namespace kestrova::core {

// selection_ reads the member, not the moved-from parameter, so sections_ must stay declared
// first; an empty list selects the empty text.
Navigation::Navigation(QStringList sections, QObject* parent)
    : QObject(parent), sections_(std::move(sections)), selection_(sections_.value(0)) {}

void Navigation::setSelectionName(const QString& name) {
    if (!isSection(name)) {
        logUnknownSection(name);
        return;
    }
    if (name == selection_) return;
    selection_ = name;
    emit selectionChanged();
}

void Navigation::setUninstallTargetText(const QString& path) {
    if (path == uninstallTarget_) return;
    uninstallTarget_ = path;
    emit uninstallTargetChanged();
}

} // namespace kestrova::core
