// The keychain against a real Secret Service (gnome-keyring started by tests/support/with-keyring.sh),
// against none, and against one that never answers.
#include "core/Keychain.h"
#include "platform/Port.h"
#include "platform/SecretStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QUuid>

using kestrova::core::Keychain;

namespace {

// How many items the Secret Service holds for one of our accounts, unlocked or locked.
int itemsFor(const QString& account) {
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                       "org.freedesktop.Secret.Service", "SearchItems");
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QMap<QString, QString> attributes{{"server", Keychain::service}, {"user", account}};
    call << QVariant::fromValue(attributes);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) return -1;
    int count = 0;
    for (const QVariant& list : reply.arguments())
        count += static_cast<int>(qdbus_cast<QList<QDBusObjectPath>>(list).size());
    return count;
}

QString freshAccount(const char* kind) {
    return QStringLiteral("%1.%2").arg(kind, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

// Counts how often the caller's own event loop ran a queued call while `calls` ran.
template <typename Calls> int queuedCallsRunDuring(Calls calls) {
    int ran = 0;
    QTimer::singleShot(0, [&ran] { ++ran; });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&ran] { ++ran; }, Qt::QueuedConnection);
    calls();
    const int during = ran;
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 2) << "the queued calls run once the caller is back in its loop";
    return during;
}

} // namespace

TEST(KeychainOnKeyring, SavingTwiceKeepsOneItemWithTheSecondValue) {
    const QString account = freshAccount("anthropic");
    Keychain::save(QStringLiteral("first"), account);
    Keychain::save(QStringLiteral("second \u00e9"), account);
    EXPECT_EQ(Keychain::read(account), QStringLiteral("second \u00e9"));
    EXPECT_EQ(itemsFor(account), 1);
    Keychain::remove(account);
    EXPECT_EQ(Keychain::read(account), std::nullopt);
    EXPECT_EQ(itemsFor(account), 0);
}

TEST(KeychainOnKeyring, EmptyValueIsStoredButReadsAsNone) {
    const QString account = freshAccount("openai");
    Keychain::save(QString(), account);
    EXPECT_EQ(itemsFor(account), 1);
    EXPECT_EQ(Keychain::read(account), std::nullopt);
    Keychain::remove(account);
}

TEST(KeychainOnKeyring, AccountsAreIndependentAndMissingOnesAreSilent) {
    const QString provider = freshAccount("anthropic");
    Keychain::save(QStringLiteral("provider key"), provider);
    Keychain::save(QStringLiteral("token"), QStringLiteral("fleet-pairing-token"));
    Keychain::remove(QStringLiteral("fleet-pairing-token"));
    EXPECT_EQ(Keychain::read(QStringLiteral("fleet-pairing-token")), std::nullopt);
    EXPECT_EQ(Keychain::read(provider), QStringLiteral("provider key"));

    const QString never = freshAccount("openai");
    EXPECT_EQ(Keychain::read(never), std::nullopt);
    EXPECT_NO_THROW(Keychain::remove(never));
    EXPECT_EQ(itemsFor(never), 0);
    Keychain::remove(provider);
}

// The keyring answers on its own thread: the caller waits without running its other events meanwhile.
TEST(KeychainOnKeyring, CallsDoNotRunTheCallersQueuedEvents) {
    const QString account = freshAccount("anthropic");
    EXPECT_EQ(queuedCallsRunDuring([&] {
                  Keychain::save(QStringLiteral("key"), account);
                  EXPECT_EQ(Keychain::read(account), QStringLiteral("key"));
                  EXPECT_EQ(Keychain::remove(account), std::nullopt);
              }),
              0);
    EXPECT_EQ(itemsFor(account), 0);
}

TEST(KeychainWithoutService, SaveFailsClearlyAndReadsGiveNothing) {
    try {
        Keychain::save(QStringLiteral("secret"), QStringLiteral("fleet-pairing-token"));
        FAIL() << "saved without a secret service";
    } catch (const Keychain::Failure& failure) {
        EXPECT_NE(failure.status(), 0);
        EXPECT_TRUE(failure.errorDescription().startsWith(
            "No keyring is running (the Secret Service is not available): "))
            << failure.errorDescription().toStdString();
    }
    EXPECT_EQ(Keychain::read(QStringLiteral("fleet-pairing-token")), std::nullopt);
}

namespace {

// Takes every call to the Secret Service's objects and never answers, like a daemon that hangs, until
// told to refuse: then it answers every held and later call with an error.
class SilentSecretService : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        message.setDelayedReply(true);
        ++calls;
        if (refusing)
            bus.send(message.createErrorReply(QDBusError::Failed, QStringLiteral("refused")));
        else
            held.append(message);
        return true;
    }
    void refuse(const QDBusConnection& bus) {
        refusing = true;
        for (const QDBusMessage& message : std::as_const(held))
            bus.send(message.createErrorReply(QDBusError::Failed, QStringLiteral("refused")));
        held.clear();
    }
    int calls = 0;
    bool refusing = false;
    QList<QDBusMessage> held;
};

// Runs this thread's loop until no call has reached `service` for a while.
void serveUntilQuiet(SilentSecretService& service) {
    for (int quiet = 0; quiet < 20;) {
        const int before = service.calls;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
        quiet = service.calls == before ? quiet + 1 : 0;
    }
}

} // namespace

TEST(KeychainSilentService, CallsAreGivenUpAfterTheWait) {
    const QString name = QStringLiteral("silent-secrets");
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        SilentSecretService silent;
        ASSERT_TRUE(bus.registerVirtualObject("/org/freedesktop/secrets", &silent, QDBusConnection::SubPath));
        ASSERT_TRUE(bus.registerService("org.freedesktop.secrets"));
        kestrova::platform::ScopedPort<kestrova::platform::SecretStore> store(
            kestrova::platform::SecretStore::makeDefault(std::chrono::milliseconds(300)));

        QElapsedTimer waited;
        waited.start();
        EXPECT_EQ(queuedCallsRunDuring([] {
                      EXPECT_EQ(Keychain::read(QStringLiteral("fleet-pairing-token")), std::nullopt);
                      try {
                          Keychain::save(QStringLiteral("secret"), QStringLiteral("fleet-pairing-token"));
                          FAIL() << "saved into a keyring that never answered";
                      } catch (const Keychain::Failure& failure) {
                          EXPECT_EQ(failure.errorDescription(),
                                    "The keyring did not answer before the call was given up.");
                      }
                  }),
                  0)
            << "a wait for the keyring runs none of the caller's events";
        EXPECT_GE(waited.elapsed(), 600) << "each call waited its full time";
        // The silent service lives on this thread: it takes the calls once this thread is back in its loop.
        serveUntilQuiet(silent);
        EXPECT_GT(silent.calls, 0) << "the calls reached the silent service";
        // The given-up jobs end on the keyring thread before the service goes: a job that started after
        // it had gone would have the bus start a real keyring daemon.
        silent.refuse(bus);
        serveUntilQuiet(silent);
        bus.unregisterService("org.freedesktop.secrets");
        bus.unregisterObject("/org/freedesktop/secrets", QDBusConnection::UnregisterTree);
    }
    QDBusConnection::disconnectFromBus(name);
}
