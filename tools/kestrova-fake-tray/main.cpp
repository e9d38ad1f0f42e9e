// kestrova-fake-tray [--click X,Y --after SECONDS]
//   Owns org.kde.StatusNotifierWatcher on the session bus and reports a tray host, so a program started
//   on the same bus puts its item here. Prints each registration and each label change; with --click it
//   sends the first item Activate(X, Y) SECONDS after it registered, and again every SECONDS after that.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QTimer>
#include <cstdio>

namespace {

// The object main puts on the bus. A registration passes through RegisterStatusNotifierItem, which
// notes the sender, subscribes to its signals and then calls onRegistered, by which time the item
// is already in the list.
class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    // Connection names in order of registration, each once; clicks go to the first.
    QStringList registered;
    // Set only when --click is given, so it has to be tested before the call.
    std::function<void(const QString&)> onRegistered;
    bool hostRegistered() const { return true; }
    QStringList items() const { return registered; }

public slots:
    // Qt fills in the trailing QDBusMessage itself; a caller on the bus passes just the one
    // string.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        // Items pass their service name; the sender is the connection to talk to.
        const QString sender = message.service();
        std::printf("registered %s (%s)\n", qPrintable(service), qPrintable(sender));
        // Into a pipe, stdout is buffered in blocks; flushing hands each line to the reader at
        // once.
        std::fflush(stdout);
        // Registering again from the same connection adds no second entry, but onRegistered still
        // runs.
        if (!registered.contains(sender)) registered.append(sender);
        // The slot is looked up by this string at run time, so its parameter types must match the
        // signal's arguments.
        QDBusConnection::sessionBus().connect(sender, QStringLiteral("/StatusNotifierItem"),
                                              QStringLiteral("org.kde.StatusNotifierItem"),
                                              QStringLiteral("XAyatanaNewLabel"), this,
                                              SLOT(labelChanged(QString, QString)));
        QDBusConnection::sessionBus().connect(sender, QStringLiteral("/StatusNotifierItem"),
                                              QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("NewIcon"),
                                              this, SLOT(iconChanged()));
        if (onRegistered) onRegistered(sender);
    }
    void labelChanged(const QString& label, const QString&) {
        std::printf("label %s\n", qPrintable(label));
        std::fflush(stdout);
    }
    void iconChanged() {
        std::printf("icon changed\n");
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("click"), QStringLiteral("Activate the item at X,Y."), QStringLiteral("X,Y")});
    parser.addOption({QStringLiteral("after"), QStringLiteral("Seconds between clicks."), QStringLiteral("seconds"),
                      QStringLiteral("5")});
    parser.process(app);

    QDBusConnection bus = QDBusConnection::sessionBus();
    Watcher watcher;
    // The object goes up before the name is claimed: a program waiting for the name may call the
    // moment it appears. registerService fails when another program holds the name.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fputs("kestrova-fake-tray: cannot own org.kde.StatusNotifierWatcher\n", stderr);
        return 1;
    }
    QTimer clicks;
    if (parser.isSet(QStringLiteral("click"))) {
        const QStringList xy = parser.value(QStringLiteral("click")).split(QLatin1Char(','));
        // A missing or non-numeric part becomes 0, so "40" means 40,0.
        const int x = xy.value(0).toInt(), y = xy.value(1).toInt();
        // Fractions count: 2.5 gives 2500 ms.
        clicks.setInterval(int(parser.value(QStringLiteral("after")).toDouble() * 1000));
        QObject::connect(&clicks, &QTimer::timeout, &watcher, [&watcher, x, y] {
            if (watcher.registered.isEmpty()) return;
            QDBusMessage click = QDBusMessage::createMethodCall(watcher.registered.first(),
                                                                QStringLiteral("/StatusNotifierItem"),
                                                                QStringLiteral("org.kde.StatusNotifierItem"),
                                                                QStringLiteral("Activate"));
            click << x << y;
            // send() does not wait for a reply, so the line printed next means sent, not handled.
            QDBusConnection::sessionBus().send(click);
            std::printf("clicked %d,%d\n", x, y);
            std::fflush(stdout);
        });
        // start() on a running timer begins the interval again, so a later registration postpones
        // the next click, though it still goes to the first item.
        watcher.onRegistered = [&clicks](const QString&) { clicks.start(); };
    }
    // Printed once the name is owned, so a script can wait for it before starting the program it
    // wants to watch.
    std::puts("tray ready");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "main.moc"
