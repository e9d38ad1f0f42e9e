#pragma once

#include "platform/StatusItemHost.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class QDBusServiceWatcher;

namespace kestrova::platform {

// The icon and tooltip structures of the StatusNotifierItem protocol: a(iiay) and (sa(iiay)ss).
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb; // ARGB32 in network byte order
};
struct SniToolTip {
    QString iconName;
    QList<SniPixmap> pixmaps;
    QString title;
    QString description;
};
QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip);

class SniStatusItemHost;

// org.kde.StatusNotifierItem as the desktop's tray reads it; the label goes where hosts that show text
// look for it (the Ayatana label, shown by GNOME's and Unity's indicator hosts).
class SniItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QList<kestrova::platform::SniPixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(kestrova::platform::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    explicit SniItemAdaptor(QObject* parent, SniStatusItemHost& host);

    QString category() const { return QStringLiteral("SystemServices"); }
    QString id() const { return QStringLiteral("kestrova"); }
    QString title() const { return QStringLiteral("Kestrova"); }
    QString status() const { return QStringLiteral("Active"); }
    QString iconName() const;
    QList<SniPixmap> iconPixmap() const;
    bool itemIsMenu() const { return false; }
    SniToolTip toolTip() const;
    QString label() const;
    QString labelGuide() const { return QStringLiteral("100% \u00B7 100%"); }
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/MenuBar")); }

public slots:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);

signals:
    void NewTitle();
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    SniStatusItemHost& host_;
};

// The tray item over the session bus, registered with the StatusNotifierWatcher that the panel runs.
class SniStatusItemHost final : public StatusItemHost {
public:
    SniStatusItemHost();
    ~SniStatusItemHost() override;

    bool isAvailable() const override;
    bool show() override;
    void setLabel(const QString& label, const QString& tooltip) override;
    void setSymbol(const QString& symbol, const QList<StatusIconPixmap>& pixmaps) override;
    // The desktop icon theme's name for the current symbol.
    QString iconName() const;
    // The symbol's drawings as the protocol carries them.
    const QList<SniPixmap>& iconPixmaps() const { return pixmaps_; }
    static SniPixmap toSniPixmap(const StatusIconPixmap& pixmap);

    QString serviceName() const { return serviceName_; }
    const QString& label() const { return label_; }
    const QString& tooltip() const { return tooltip_; }

private:
    bool registerWithWatcher();

    std::unique_ptr<QObject> object_;
    std::unique_ptr<QObject> menuObject_;
    SniItemAdaptor* adaptor_ = nullptr;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    QString serviceName_;
    QString label_, tooltip_;
    QString symbol_ = QStringLiteral("gauge");
    QList<StatusIconPixmap> sourcePixmaps_;
    QList<SniPixmap> pixmaps_;
    bool exported_ = false;
};

} // namespace kestrova::platform

Q_DECLARE_METATYPE(kestrova::platform::SniPixmap)
Q_DECLARE_METATYPE(kestrova::platform::SniToolTip)
