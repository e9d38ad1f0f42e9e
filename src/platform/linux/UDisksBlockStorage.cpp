/*
 * Adds volume labels and rename notices from the UDisks2 service to the sysfs reader. Label
 * lookups first ask the bus whether the service is running and use the inherited lookup if it is
 * not. Change watching always starts the inherited mount watch and, on a connected bus, pairs it
 * with a signal subscription that reports to the same callback. The D-Bus method calls block the
 * calling thread, each up to the timeout.
 */
#include "platform/linux/UDisksBlockStorage.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace kestrova::platform::linux_ {
namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int kCallTimeoutMs = 1000;

class CombinedWatch final : public BlockStorage::Watch {
public:
    // No object path is given, so one subscription takes in the property changes of all UDisks
    // objects; the relay filters them.
    CombinedWatch(std::unique_ptr<BlockStorage::Watch> mounts, QDBusConnection bus, std::function<void()> onChange)
        : mounts_(std::move(mounts)), bus_(std::move(bus)), relay_(std::move(onChange)) {
        subscribed_ = bus_.connect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"), &relay_,
                                   SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    }
    ~CombinedWatch() override {
        // The disconnect must name the same service, interface, signal and slot as the connect,
        // and runs while bus_ and relay_ still exist.
        if (subscribed_)
            bus_.disconnect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"), &relay_,
                            SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    }

private:
    std::unique_ptr<BlockStorage::Watch> mounts_;
    QDBusConnection bus_;
    UDisksLabelRelay relay_;
    bool subscribed_ = false;
};

} // namespace

void UDisksLabelRelay::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                         const QStringList& invalidated) {
    if (interface != kBlock) return;
    // A service may send the new value or only list the property as invalidated; either one means
    // the label may have changed.
    if (changed.contains(QStringLiteral("IdLabel")) || invalidated.contains(QStringLiteral("IdLabel"))) onChange_();
}

QString UDisksBlockStorage::objectPath(const QString& kernelName) {
    QString path = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
    // Escapes UTF-8 bytes, not characters. The cast to uchar keeps bytes above 0x7f from turning
    // negative, so "é" becomes "_c3_a9".
    for (const char c : kernelName.toUtf8()) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) path += QLatin1Char(c);
        else path += QStringLiteral("_%1").arg(static_cast<uchar>(c), 2, 16, QLatin1Char('0'));
    }
    return path;
}

bool UDisksBlockStorage::serviceRuns() {
    if (!bus_.isConnected()) return false;
    // Asked with a plain message: the probes run off the connection's own thread.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("NameHasOwner"));
    // Asking the bus daemon who owns the name does not start the service, while a call to the
    // service itself could.
    call << kService;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toBool();
}

QHash<QString, QString> UDisksBlockStorage::labels(const QStringList& kernelNames) {
    if (!serviceRuns()) return SysfsBlockStorage::labels(kernelNames);
    QHash<QString, QString> result;
    for (const QString& name : kernelNames) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, objectPath(name), kProperties, QStringLiteral("Get"));
        call << kBlock << QStringLiteral("IdLabel");
        const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
        // A device that fails or times out is left out and does not fall back to sysfs, so a
        // stalled service can cost one timeout per name.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) continue;
        // Get returns its value inside a D-Bus variant, which has to be unwrapped before the
        // string can be read.
        const QString label = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toString();
        if (!label.isEmpty()) result.insert(name, label);
    }
    return result;
}

std::unique_ptr<BlockStorage::Watch> UDisksBlockStorage::watchChanges(std::function<void()> onChange) {
    // Passed as a copy, because the same callback is moved into the combined watch below.
    auto mounts = SysfsBlockStorage::watchChanges(onChange);
    if (!bus_.isConnected()) return mounts;
    return std::make_unique<CombinedWatch>(std::move(mounts), bus_, std::move(onChange));
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<BlockStorage> BlockStorage::makeDefault() {
    return std::make_shared<linux_::UDisksBlockStorage>(QDBusConnection::systemBus());
}
} // namespace kestrova::platform
