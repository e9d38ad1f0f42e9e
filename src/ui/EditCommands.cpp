#include "ui/EditCommands.h"

#include <QJSEngine>

namespace kestrova::ui {

EditCommands& EditCommands::instance() {
    static auto* commands = new EditCommands;
    return *commands;
}

EditCommands* EditCommands::create(QQmlEngine*, QJSEngine*) {
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

bool EditCommands::canDelete() const { return object_ && target_ && target_->canDelete(); }

void EditCommands::offerDelete(QObject* target) {
    DeleteTarget* asTarget = qobject_cast<DeleteTarget*>(target);
    if (!asTarget) target = nullptr;
    if (target == object_) return;
    disconnect(watch_);
    disconnect(gone_);
    object_ = target;
    target_ = asTarget;
    if (target) {
        watch_ = asTarget->watchCanDelete(this, [this] { emit changed(); });
        // A target that goes away takes its offer with it.
        gone_ = connect(target, &QObject::destroyed, this, [this, target] { withdrawDelete(target); });
    }
    emit changed();
}

void EditCommands::withdrawDelete(QObject* target) {
    // A target being destroyed no longer compares equal: it has already left the pointer.
    if (object_ && target != object_) return;
    disconnect(watch_);
    disconnect(gone_);
    object_ = nullptr;
    target_ = nullptr;
    emit changed();
}

void EditCommands::performDelete() {
    if (canDelete()) target_->deletePressed();
}

} // namespace kestrova::ui
