#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>

namespace kestrova::ui {

// A view model the Edit menu's Delete can reach: the same Delete its own Delete key runs, and whether it
// has anything to delete now. Implemented by a QObject that declares Q_INTERFACES(kestrova::ui::DeleteTarget).
class DeleteTarget {
public:
    virtual ~DeleteTarget() = default;
    virtual bool canDelete() const = 0;
    virtual void deletePressed() = 0;
    // Calls `changed` in `context` whenever canDelete() may have changed.
    virtual QMetaObject::Connection watchCanDelete(QObject* context, std::function<void()> changed) = 0;
};

} // namespace kestrova::ui

Q_DECLARE_INTERFACE(kestrova::ui::DeleteTarget, "com.vond.Kestrova.DeleteTarget")
