#include "ui/DesktopSettings.h"
#include "ui/Motion.h"
#include "ui/Theme.h"

#include "core/UserDefaults.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

using namespace kestrova::ui;

TEST(SharedAnimations, SpringCurvesEndAtTheTargetWithTheirOvershoot) {
    EXPECT_NEAR(springSettleSeconds(kSnappySpring), 0.46, 0.01);
    EXPECT_NEAR(springSettleSeconds(kSoftSpring), 0.62, 0.01);
    for (const Spring& spring : {kSnappySpring, kSoftSpring}) {
        const QList<qreal> curve = springBezierCurve(spring);
        ASSERT_EQ(curve.size() % 6, 0);
        EXPECT_EQ(curve[curve.size() - 2], 1.0);
        EXPECT_EQ(curve.back(), 1.0);
        double peak = 0;
        for (int i = 5; i < curve.size(); i += 6) peak = std::max(peak, curve[i]);
        // The analytic overshoot: exp(-pi z / sqrt(1 - z^2)).
        const double z = spring.damping;
        EXPECT_NEAR(peak - 1, std::exp(-M_PI * z / std::sqrt(1 - z * z)), 0.004);
    }
    EXPECT_NEAR(springValue(kSnappySpring, springSettleSeconds(kSnappySpring)), 1, 0.001);
}

namespace {

// Stands in for xdg-desktop-portal's Settings interface on the private test session bus, answering
// Read the way portal 1.16 does (a variant inside a variant).
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QMap<QPair<QString, QString>, QVariant> values;

public slots:
    QDBusVariant Read(const QString& ns, const QString& key) {
        const auto it = values.constFind({ns, key});
        if (it == values.constEnd()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such key"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*it)));
    }

signals:
    void SettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

public:
    void change(const QString& ns, const QString& key, const QVariant& value) {
        values[{ns, key}] = value;
        emit SettingChanged(ns, key, QDBusVariant(value));
    }
};

const QString kGnome = QStringLiteral("org.gnome.desktop.interface");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");

} // namespace

TEST(StillnessReader, FollowsAFakePortalAndTheAppSetting) {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
    auto& store = kestrova::core::UserDefaults::standard();
    store.remove(QStringLiteral("reduceAppMotion"));

    DesktopSettings desktop; // no portal yet: nothing asks for reduced motion
    StillnessReader reader(&desktop);
    QTest::qWait(100);
    EXPECT_FALSE(reader.still());

    FakePortal portal;
    portal.values[{kGnome, QStringLiteral("enable-animations")}] = false;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    // The portal appears later: its name owner change triggers the reads.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reader.still(); }, 3000));
    EXPECT_TRUE(reader.systemReduce());
    EXPECT_FALSE(reader.appReduce());

    portal.change(kGnome, QStringLiteral("enable-animations"), true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reader.still(); }, 3000));

    portal.change(kAppearance, QStringLiteral("reduced-motion"), quint32(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reader.still(); }, 3000));
    portal.change(kAppearance, QStringLiteral("reduced-motion"), quint32(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reader.still(); }, 3000));

    // The program's own setting stills motion while the desktop does not.
    QSignalSpy spy(&reader, &StillnessReader::stillChanged);
    store.setValue(QStringLiteral("reduceAppMotion"), true);
    EXPECT_TRUE(reader.still());
    EXPECT_TRUE(reader.appReduce());
    EXPECT_FALSE(reader.systemReduce());
    EXPECT_EQ(spy.count(), 1);
    store.remove(QStringLiteral("reduceAppMotion"));
    EXPECT_FALSE(reader.still());

    // The portal leaving means no desktop preference any more.
    portal.change(kGnome, QStringLiteral("enable-animations"), false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reader.still(); }, 3000));
    bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reader.still(); }, 3000));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
}

TEST(Theme, FollowsThePortalsColourScheme) {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
    Theme& theme = Theme::instance();
    theme.followDesktop();
    FakePortal portal;
    portal.values[{kAppearance, QStringLiteral("color-scheme")}] = quint32(1);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal-2"));
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return theme.dark(); }, 3000));
    EXPECT_EQ(theme.window(), themeColors(true).window);
    portal.change(kAppearance, QStringLiteral("color-scheme"), quint32(2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !theme.dark(); }, 3000));
    theme.setDark(true); // an explicit choice stops following the desktop
    portal.change(kAppearance, QStringLiteral("color-scheme"), quint32(2));
    QTest::qWait(100);
    EXPECT_TRUE(theme.dark());
    theme.followDesktop();
    bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal-2"));
}

TEST(DesktopSettings, PreferenceRules) {
    DesktopPreferences p;
    EXPECT_FALSE(systemReducesMotion(p));
    p.kdeAnimationFactor = 0;
    EXPECT_TRUE(systemReducesMotion(p));
    p.kdeAnimationFactor = 1;
    p.gnomeAnimations = true;
    EXPECT_FALSE(systemReducesMotion(p));
    EXPECT_FALSE(desktopPrefersDark(p));
    p.colorScheme = 1;
    EXPECT_EQ(desktopPrefersDark(p), true);
    p.colorScheme = 2;
    EXPECT_EQ(desktopPrefersDark(p), false);
    p.colorScheme = 0;
    EXPECT_FALSE(desktopPrefersDark(p)); // no preference: the palette decides
}

#include "Motion_test.moc"
