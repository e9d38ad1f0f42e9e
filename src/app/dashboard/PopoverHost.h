#pragma once

#include <QObject>
#include <QPoint>
#include <QList>
#include <QPointer>
#include <QQmlError>
#include <QRect>
#include <QSize>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace kestrova::app {

class AppDelegate;
class AppServices;
class ServiceEnvironment;

// Owns the tray popover: a frameless popup window built once and kept, opened at the tray click and
// closed by an outside click or Escape. Its view asks this object for everything it does.
class PopoverHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The popover is given its host")
    Q_PROPERTY(bool accepted READ accepted NOTIFY acceptedChanged)
public:
    // `delegate` may be null (tools): the floating panel's row then does nothing.
    PopoverHost(AppServices& services, AppDelegate* delegate, QObject* parent = nullptr);
    ~PopoverHost() override;

    bool accepted() const;

    // Opens the popover by this screen point, or closes it when it is open.
    void toggleAt(QPoint point);
    void showAt(QPoint point);
    void hide();
    // The window, building it on first use; null when its QML failed to load.
    QQuickWindow* window();
    // Receives the engine's QML warnings (the screenshot tool fails on any); set before window().
    std::function<void(const QList<QQmlError>&)> onWarnings;

    // Where a popover of `size` goes for a click at `point`: centred under the point, above it when the
    // screen has no room below, and always inside `available`.
    static QPoint placement(QPoint point, QSize size, const QRect& available);

    Q_INVOKABLE void openSection(const QString& section);
    Q_INVOKABLE void runCommand(const QString& command);
    Q_INVOKABLE void showDashboard();
    Q_INVOKABLE void refreshNow();

signals:
    void acceptedChanged();

private:
    void toggleFloatingPanel();

    AppServices& services_;
    QPointer<AppDelegate> delegate_;
    std::unique_ptr<ServiceEnvironment> environment_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QPointer<QQuickWindow> window_;
};

} // namespace kestrova::app
