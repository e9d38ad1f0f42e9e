#pragma once

#include <QObject>
#include <QPointer>

namespace kestrova::app {

// The services the built section views bind to, handed to them by the detail column. Any may be null
// (tests, tools); the views then show no figures.
class SectionServices : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* monitor READ monitor CONSTANT)
    Q_PROPERTY(QObject* processManager READ processManager CONSTANT)
    Q_PROPERTY(QObject* cleaner READ cleaner CONSTANT)
public:
    SectionServices(QObject* monitor, QObject* processManager, QObject* cleaner, QObject* parent = nullptr)
        : QObject(parent), monitor_(monitor), processManager_(processManager), cleaner_(cleaner) {}

    QObject* monitor() const { return monitor_; }
    QObject* processManager() const { return processManager_; }
    QObject* cleaner() const { return cleaner_; }

private:
    QPointer<QObject> monitor_, processManager_, cleaner_;
};

} // namespace kestrova::app
