#include "ui/EditCommands.h"

#include <QJSEngine>
#include <QMetaProperty>

namespace kestrova::ui {

EditCommands& EditCommands::instance() {
    static auto* commands = new EditCommands;
    return *commands;
}

EditCommands* EditCommands::create(QQmlEngine*, QJSEngine*) {
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

bool EditCommands::canDelete() const { return target_ && target_->property("canDelete").toBool(); }

void EditCommands::offerDelete(QObject* target) {
    if (target == target_) return;
    disconnect(watch_);
    disconnect(gone_);
    target_ = target;
    if (target) {
        const QMetaObject* meta = target->metaObject();
        const int index = meta->indexOfProperty("canDelete");
        if (index >= 0 && meta->property(index).hasNotifySignal())
            watch_ = connect(target, meta->property(index).notifySignal(), this,
                             metaObject()->method(metaObject()->indexOfSignal("changed()")));
        // A target that goes away takes its offer with it.
        gone_ = connect(target, &QObject::destroyed, this, [this, target] { withdrawDelete(target); });
    }
    emit changed();
}

void EditCommands::withdrawDelete(QObject* target) {
    // A target being destroyed no longer compares equal: it has already left the pointer.
    if (target_ && target != target_) return;
    disconnect(watch_);
    disconnect(gone_);
    target_ = nullptr;
    emit changed();
}

void EditCommands::performDelete() {
    if (canDelete()) QMetaObject::invokeMethod(target_, "deletePressed");
}

} // namespace kestrova::ui
