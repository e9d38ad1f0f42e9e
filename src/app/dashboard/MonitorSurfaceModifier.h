#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace kestrova::app {

// Counts a view's monitor surface as shown while `active` is true and the element exists: a view on
// screen raises the coordinator's demand, leaving the screen lowers it again. Built from QML, it claims
// nothing until all its bindings are in: a `surface` set before an `active: false` must not raise the
// surface for that instant (rising demand starts its monitors at once).
class MonitorSurfaceModifier : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString surface READ surface WRITE setSurface NOTIFY surfaceChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
public:
    // Where demand goes (the program's coordinator; tests count the calls). Raise with true, lower with false.
    using DemandHook = std::function<void(const QString& surface, bool raise)>;
    static void setDemandHook(DemandHook hook);

    explicit MonitorSurfaceModifier(QObject* parent = nullptr);
    ~MonitorSurfaceModifier() override;

    QString surface() const { return surface_; }
    void setSurface(const QString& surface);
    bool active() const { return active_; }
    void setActive(bool active);

    void classBegin() override { building_ = true; }
    void componentComplete() override;

signals:
    void surfaceChanged();
    void activeChanged();

private:
    void update();

    QString surface_;
    bool active_ = true;
    bool building_ = false; // between the engine's classBegin and componentComplete
    QString raised_; // the surface whose demand this element holds, or empty
};

} // namespace kestrova::app
