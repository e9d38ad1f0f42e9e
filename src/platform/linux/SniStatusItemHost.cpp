/*
 * Puts the application's icon, label and tooltip in the desktop's tray over the session bus. The
 * host object owns the state, and the adaptor is a thin view that reads it when a tray asks for a
 * property and passes clicks back through callbacks. Showing the item exports it and its menu,
 * then announces it to the watcher, and again whenever the watcher returns. Setters may run before
 * that: they store their values and send change signals only once the adaptor exists.
 */
#include "platform/linux/SniStatusItemHost.h"

#include "platform/linux/SniMenu.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QtEndian>

namespace kestrova::platform {
namespace {

// Serves as both the bus name and the interface name in the calls below.
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");

} // namespace

// Fields must be written in the order of the signature (iiay) and read back in the same order, as
// D-Bus carries no field names.
QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}
// The nested pixmap list relies on the SniPixmap operators above.
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip) {
    argument.beginStructure();
    argument << tip.iconName << tip.pixmaps << tip.title << tip.description;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip) {
    argument.beginStructure();
    argument >> tip.iconName >> tip.pixmaps >> tip.title >> tip.description;
    argument.endStructure();
    return argument;
}

// Keeps a reference, so the host must outlive the adaptor. It does, because the host owns the
// adaptor's parent object.
SniItemAdaptor::SniItemAdaptor(QObject* parent, SniStatusItemHost& host) : QDBusAbstractAdaptor(parent), host_(host) {}

SniToolTip SniItemAdaptor::toolTip() const {
    // The pixmap list stays empty; the tooltip's icon is given by name only.
    return SniToolTip{iconName(), {}, title(), host_.tooltip()};
}
QString SniItemAdaptor::label() const { return host_.label(); }
QString SniItemAdaptor::iconName() const { return host_.iconName(); }
QList<SniPixmap> SniItemAdaptor::iconPixmap() const { return host_.iconPixmaps(); }

void SniItemAdaptor::Activate(int x, int y) {
    // Callbacks are optional, so a click before one is set does nothing.
    if (host_.onActivate) host_.onActivate(x, y);
}
void SniItemAdaptor::SecondaryActivate(int, int) {
    if (host_.onSecondaryActivate) host_.onSecondaryActivate();
}
// The item has no menu of its own: a context click opens what a click opens.
void SniItemAdaptor::ContextMenu(int x, int y) { Activate(x, y); }
void SniItemAdaptor::Scroll(int, const QString&) {}

// Registers the types before any property can be read over the bus. The process id makes the name
// differ between running instances: process 1234 gets org.kde.StatusNotifierItem-1234-1.
SniStatusItemHost::SniStatusItemHost() {
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<QList<SniPixmap>>();
    qDBusRegisterMetaType<SniToolTip>();
    serviceName_ = QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid());
}

// Runs before the members are destroyed, so both paths leave the bus while their objects still
// exist.
SniStatusItemHost::~SniStatusItemHost() {
    if (!exported_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(kItemPath);
    bus.unregisterObject(QStringLiteral("/MenuBar"));
    bus.unregisterService(serviceName_);
}

// A watcher alone isn't enough: it can run with no tray to draw items, so it is also asked whether
// a host has registered.
bool SniStatusItemHost::isAvailable() const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The connection is tested first because the bus interface can be used only while connected.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kWatcherService)) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // Blocks the caller for up to 2000 ms; a timeout or an error reply counts as unavailable.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    // Properties.Get wraps its answer in a variant, hence the two steps to reach the bool.
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

// Can be called again: once exported, it skips the setup and only announces the item to the
// watcher anew.
bool SniStatusItemHost::show() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    if (!exported_) {
        object_ = std::make_unique<QObject>();
        // Owned by its parent, so adaptor_ is never deleted by hand. The adaptor must be attached
        // before registerObject, which exports the adaptors of the object it is given.
        adaptor_ = new SniItemAdaptor(object_.get(), *this);
        menuObject_ = std::make_unique<QObject>();
        // The order of these labels is a contract: the clicked index is cast straight to
        // MenuEntry, so a reordered or inserted label needs the same change in that enum.
        auto* menu = new SniMenuAdaptor(menuObject_.get(), {QStringLiteral("Show Summary"), QStringLiteral("Open Kestrova"),
                                                            QStringLiteral("Floating Monitor"), QStringLiteral("Quit Kestrova")});
        // onMenuEntry is looked up at click time, so it may be set or replaced after the item is
        // shown.
        menu->onClicked = [this](int index) {
            if (onMenuEntry) onMenuEntry(static_cast<MenuEntry>(index));
        };
        if (!bus.registerService(serviceName_) || !bus.registerObject(kItemPath, object_.get()) ||
            !bus.registerObject(QStringLiteral("/MenuBar"), menuObject_.get()))
            return false;
        // Set only when the name and both paths are registered; the destructor relies on it to
        // know what to withdraw.
        exported_ = true;
        // The panel restarting drops every item; register again when its watcher comes back.
        watcher_ = std::make_unique<QDBusServiceWatcher>(kWatcherService, bus,
                                                         QDBusServiceWatcher::WatchForRegistration);
        // Using object_ as the context ends the connection when that object is destroyed, so the
        // lambda isn't called after it.
        QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceRegistered, object_.get(),
                         [this] { registerWithWatcher(); });
    }
    // The first announcement is made directly, because the signal above reports only later
    // arrivals of the watcher.
    return registerWithWatcher();
}

// Does not wait for an answer: true means the message was queued for sending, not that the watcher
// accepted the item.
bool SniStatusItemHost::registerWithWatcher() {
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherService,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    return QDBusConnection::sessionBus().send(call);
}

void SniStatusItemHost::setLabel(const QString& label, const QString& tooltip) {
    // Both comparisons must come before the stored values are overwritten.
    const bool labelChanged = label != label_;
    const bool tipChanged = tooltip != tooltip_;
    label_ = label;
    tooltip_ = tooltip;
    // Nothing is on the bus yet. The stored values are read through the adaptor's properties once
    // it is shown.
    if (!adaptor_) return;
    // Hosts redraw on these signals, so they go out only for a real change.
    if (labelChanged) emit adaptor_->XAyatanaNewLabel(label_, adaptor_->labelGuide());
    if (tipChanged) emit adaptor_->NewToolTip();
}

// Icon themes have no gauge; the system monitor's icon is the nearest every desktop ships.
QString SniStatusItemHost::iconName() const {
    return symbol_ == QLatin1String("exclamationmark.triangle.fill") ? QStringLiteral("dialog-warning")
                                                                     : QStringLiteral("utilities-system-monitor");
}

// The protocol's pixels are ARGB32 in network byte order: alpha first, whatever the machine's order.
SniPixmap SniStatusItemHost::toSniPixmap(const StatusIconPixmap& pixmap) {
    // Each pixel takes 4 bytes, and the loop writes them all, so the buffer needs no clearing
    // first. The pixel 0x80112233 becomes the bytes 80 11 22 33 on any machine.
    SniPixmap out{pixmap.width, pixmap.height, QByteArray(pixmap.pixels.size() * 4, Qt::Uninitialized)};
    uchar* bytes = reinterpret_cast<uchar*>(out.argb.data());
    for (qsizetype i = 0; i < pixmap.pixels.size(); ++i) qToBigEndian<quint32>(pixmap.pixels[i], bytes + 4 * i);
    return out;
}

// Stores the symbol and its drawings, and signals only what a tray would see change.
void SniStatusItemHost::setSymbol(const QString& symbol, const QList<StatusIconPixmap>& pixmaps) {
    if (symbol == symbol_ && pixmaps == sourcePixmaps_) return;
    // Has to be taken before symbol_ changes, as iconName() derives from it.
    const QString before = iconName();
    symbol_ = symbol;
    const bool drawingChanged = pixmaps != sourcePixmaps_;
    if (drawingChanged) {
        sourcePixmaps_ = pixmaps;
        // The list is rebuilt from the drawings that pass the size check: 22 by 22 needs exactly
        // 484 pixels and gives 1936 bytes. The product is computed as qsizetype, so large sides
        // don't overflow an int.
        pixmaps_.clear();
        // A size whose pixels do not fill it would make hosts read past the data.
        for (const StatusIconPixmap& p : pixmaps)
            if (p.width > 0 && p.height > 0 && p.pixels.size() == qsizetype(p.width) * p.height)
                pixmaps_.append(toSniPixmap(p));
    }
    if (!adaptor_) return;
    // Compares theme names, not symbols: moving between two symbols that both map to the monitor
    // icon, with the same drawings, sends no signal.
    const bool nameChanged = iconName() != before;
    if (nameChanged || drawingChanged) emit adaptor_->NewIcon();
    if (nameChanged) emit adaptor_->NewToolTip(); // the tooltip carries the icon's name too
}

// The new host puts nothing on the bus until show() is called.
std::shared_ptr<StatusItemHost> StatusItemHost::makeDefault() { return std::make_shared<SniStatusItemHost>(); }

} // namespace kestrova::platform
