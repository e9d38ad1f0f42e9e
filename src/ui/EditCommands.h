#pragma once

#include "ui/DeleteTarget.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kestrova::ui {

// Where the window's Edit menu sends its commands: the view that holds the focus offers a target
// while it does. A Delete target implements DeleteTarget. Main thread only.
class EditCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
public:
    static EditCommands& instance();
    static EditCommands* create(QQmlEngine*, QJSEngine*);

    // The object on offer, or null.
    QObject* deleteTarget() const { return object_; }
    bool canDelete() const;

    // A focused view offers its model; a view that loses the focus withdraws only its own offer. An object
    // that is no DeleteTarget offers nothing.
    Q_INVOKABLE void offerDelete(QObject* target);
    Q_INVOKABLE void withdrawDelete(QObject* target);
    // The menu's Delete: the target's own Delete, when it has something to delete.
    Q_INVOKABLE void performDelete();

signals:
    void changed();

private:
    // Private, so QML's singleton is instance() too: it would build its own from a public one.
    EditCommands() = default;
    QPointer<QObject> object_;
    DeleteTarget* target_ = nullptr; // object_ as its interface, while object_ lives
    QMetaObject::Connection watch_, gone_;
};

} // namespace kestrova::ui
