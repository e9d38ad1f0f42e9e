#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kestrova::ui {

// Where the window's Edit menu sends its commands: the view that holds the focus offers a target
// while it does. A Delete target has a `canDelete` property (with a change signal) and a
// `deletePressed()` method, the same ones its own Delete key uses. Main thread only.
class EditCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject* deleteTarget READ deleteTarget NOTIFY changed)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
public:
    static EditCommands& instance();
    static EditCommands* create(QQmlEngine*, QJSEngine*);

    QObject* deleteTarget() const { return target_; }
    bool canDelete() const;

    // A focused view offers itself; a view that loses the focus withdraws only its own offer.
    Q_INVOKABLE void offerDelete(QObject* target);
    Q_INVOKABLE void withdrawDelete(QObject* target);
    // The menu's Delete: the target's own Delete, when it has something to delete.
    Q_INVOKABLE void performDelete();

signals:
    void changed();

private:
    // Private, so QML's singleton is instance() too: it would build its own from a public one.
    EditCommands() = default;
    QPointer<QObject> target_;
    QMetaObject::Connection watch_, gone_;
};

} // namespace kestrova::ui
