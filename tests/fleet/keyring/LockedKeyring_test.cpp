// The Fleet page against a real gnome-keyring (started by the keyring harness) whose login collection is
// locked: reading the pairing token then waits on an unlock prompt that nobody answers. The window must
// keep drawing frames and show that it waits, while the read runs off the main thread. The prompt is
// taken by a stand-in for the desktop's prompter that opens it and never answers, as a user who has not
// typed the password yet (the real prompter needs a display).
#include "app/QmlPlugins.h" // generated: every QML module of src/
#include "ViewProbe.h"
#include "core/Keychain.h"
#include "core/UserDefaults.h"
#include "fleet/FleetPairingToken.h"
#include "fleet/FleetSection.h"
#include "ui/KitSetup.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

using kestrova::core::UserDefaults;
using kestrova::fleet::FleetSection;
using kestrova::test::settle;
using kestrova::test::shown;

namespace {

// The keyring's prompter on the session bus: takes every prompt and leaves it open.
class SilentPrompter : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.keyring.internal.Prompter")
public:
    int begun = 0;
public slots:
    void BeginPrompting(const QDBusObjectPath&) { ++begun; }
    void PerformPrompt(const QDBusObjectPath&, const QString&, const QVariantMap&, const QString&) {}
    void StopPrompting(const QDBusObjectPath&) {}
};

const QString loginCollection = QStringLiteral("/org/freedesktop/secrets/collection/login");

// Locks the login collection through the Secret Service itself, as a screen lock or a timeout does.
bool lockLoginCollection() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
    call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(loginCollection)});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// The page beside a spinner that asks for a frame on every vsync, so a frame that does not come is the
// main thread being held.
const char* pageSource = R"(
import QtQuick
import Kestrova.Fleet
Item {
    width: 900
    height: 700
    FleetView { objectName: "page"; anchors.fill: parent }
    Rectangle {
        width: 12; height: 12; color: "red"
        RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite }
    }
}
)";

} // namespace

TEST(FleetOnALockedKeyring, ThePageKeepsDrawingAndSaysItWaitsWhileTheTokenIsRead) {
    // A paired user: the token is in the keyring, and the settings know it.
    UserDefaults& defaults = UserDefaults::standard();
    ASSERT_EQ(kestrova::fleet::saveFleetPairingToken(QStringLiteral("locked-away"), defaults).outcome,
              kestrova::fleet::PairingTokenSave::Outcome::changed);
    ASSERT_TRUE(lockLoginCollection());
    SilentPrompter prompter;
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/gnome/keyring/Prompter"), &prompter,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.gnome.keyring.SystemPrompter")));

    QTemporaryDir folder;
    QFile qml(folder.filePath(QStringLiteral("Page.qml")));
    ASSERT_TRUE(qml.open(QIODevice::WriteOnly));
    qml.write(pageSource);
    qml.close();

    QQuickView window;
    window.engine()->addImportPath(QStringLiteral("qrc:/"));
    kestrova::ui::installKit(*window.engine());
    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    window.setSource(QUrl::fromLocalFile(qml.fileName()));
    ASSERT_EQ(window.status(), QQuickView::Ready) << window.errors().value(0).toString().toStdString();
    window.show();
    auto* page = window.rootObject()->findChild<QQuickItem*>(QStringLiteral("page"));
    ASSERT_NE(page, nullptr);
    auto* section = qvariant_cast<FleetSection*>(page->property("section"));
    ASSERT_NE(section, nullptr);

    settle(500); // the page has asked the keyring, and the keyring its prompter
    ASSERT_TRUE(section->waitingForKeyring());
    EXPECT_GE(prompter.begun, 1);
    const int before = frames;
    settle(3000);
    // Still waiting on the prompt, and the window drew on meanwhile (at 60 Hz some 180 frames; a main
    // thread held by the keyring draws none).
    EXPECT_TRUE(section->waitingForKeyring());
    EXPECT_FALSE(section->tokenLoaded());
    EXPECT_GT(frames - before, 30);
    EXPECT_EQ(shown(window.rootObject(), QStringLiteral("keyringWait")).size(), 1);
    EXPECT_EQ(section->tokenPlaceholder(), QStringLiteral("Waiting for the keyring…"));
}

#include "LockedKeyring_test.moc"
