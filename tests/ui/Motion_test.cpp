#include "ui/DesktopSettings.h"
#include "ui/Motion.h"
#include "ui/PacedValue.h"
#include "ui/Theme.h"

#include "core/UserDefaults.h"

#include <cmath>
#include <gtest/gtest.h>

#include <memory>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Kestrova_UIPlugin)

using namespace kestrova::ui;

TEST(SharedAnimations, SpringsSettleAtTheTargetWithTheirOvershoot) {
    EXPECT_NEAR(springSettleSeconds(kSnappySpring), 0.46, 0.01);
    EXPECT_NEAR(springSettleSeconds(kSoftSpring), 0.62, 0.01);
    const struct {
        KitEasing easing;
        Spring spring;
    } springs[] = {{KitEasing::SnappySpring, kSnappySpring},
                   {KitEasing::SoftSpring, kSoftSpring},
                   {KitEasing::ChipSpring, kChipSpring}};
    for (const auto& [easing, spring] : springs) {
        double peak = 0;
        for (int i = 0; i <= 1000; ++i) peak = std::max(peak, kitEasingValue(easing, i / 1000.0));
        // The analytic overshoot: exp(-pi z / sqrt(1 - z^2)).
        const double z = spring.damping;
        EXPECT_NEAR(peak - 1, std::exp(-M_PI * z / std::sqrt(1 - z * z)), 0.002);
        EXPECT_EQ(kitEasingValue(easing, 0), 0);
        EXPECT_EQ(kitEasingValue(easing, 1), 1);
        EXPECT_NEAR(kitEasingValue(easing, 0.999), 1, 0.001); // no jump at the end
    }
    EXPECT_NEAR(springValue(kSnappySpring, springSettleSeconds(kSnappySpring)), 1, 0.001);
}

TEST(SharedAnimations, EasesFollowTheirCubicBezier) {
    // Reference points of the 0.42/0.58 ease in and out and the 0/0.58 ease out (x solved to 1e-7).
    const struct {
        KitEasing easing;
        double u, expected;
    } cases[] = {{KitEasing::Ease, 0.5, 0.5},      {KitEasing::Ease, 0.25, 0.1291},
                 {KitEasing::Ease, 0.75, 0.8709},  {KitEasing::EaseOut, 0.5, 0.6846},
                 {KitEasing::EaseOut, 0.1, 0.1606}, {KitEasing::Ease, -1, 0},
                 {KitEasing::Ease, 2, 1}};
    for (const auto& c : cases) EXPECT_NEAR(kitEasingValue(c.easing, c.u), c.expected, 5e-4) << c.u;
    double last = 0;
    for (int i = 0; i <= 200; ++i) {
        const double v = kitEasingValue(KitEasing::Ease, i / 200.0);
        EXPECT_GE(v, last);
        last = v;
    }
}

TEST(SharedAnimations, PacedCurvesStepTogetherOnTheSharedBeat) {
    // Curves of different lengths, started a frame or two apart, change value only when the clock
    // crosses a beat, and each one still ends exactly at its target.
    const struct {
        KitEasing easing;
        int ms;
        double startMs;
    } curves[] = {{KitEasing::Ease, 600, 1000}, {KitEasing::Ease, 400, 1033}, {KitEasing::SoftSpring, 550, 1067},
                  {KitEasing::SnappySpring, 464, 1012}};
    for (const auto& c : curves) {
        SCOPED_TRACE(c.ms);
        double last = pacedEasingValue(c.easing, c.ms, 0, c.startMs);
        for (int t = 1; t < c.ms; ++t) {
            const double now = c.startMs + t;
            const double v = pacedEasingValue(c.easing, c.ms, double(t) / c.ms, now);
            if (v != last && t > 1) { // the first frame moves at once
                EXPECT_EQ(std::fmod(now, kPaceMs), 0.0) << t; // then a new beat, and nowhere else
            }
            last = v;
        }
        EXPECT_EQ(pacedEasingValue(c.easing, c.ms, 1, c.startMs + c.ms), 1.0);
        // The first frame shows where the curve is when the clock's beat ends.
        EXPECT_DOUBLE_EQ(pacedEasingValue(c.easing, c.ms, 1.0 / c.ms, c.startMs + 1),
                         kitEasingValue(c.easing, (1100 - std::round(c.startMs / 5) * 5) / c.ms));
    }
    EXPECT_EQ(pacedEasingValue(KitEasing::Ease, 600, -1, 0), 0.0);
    EXPECT_EQ(pacedEasingValue(KitEasing::Ease, 50, 0.5, 0), 1.0); // shorter than a beat: one step
}

// A paced figure moves on the beat and only on its way: each change falls on a whole kPaceMs, a move
// of the soft spring's 620 ms takes seven beats or fewer, ends exactly on the target, and then the
// figure (and the beat) stay quiet. A first value and a stilled one arrive at once.
TEST(SharedAnimations, APacedValueStepsOnTheBeatOnlyWhileItMoves) {
    static double now = 10'000;
    PacedValue::setClockForTesting([] { return now; });
    const auto beatAt = [](double ms) {
        now = ms;
        PacedValue::beatForTesting();
    };
    PacedValue v;
    v.setTarget(10);
    EXPECT_EQ(v.value(), 10);
    EXPECT_FALSE(v.running());

    QSignalSpy changes(&v, &PacedValue::valueChanged);
    now = 10'033;
    v.setTarget(20);
    ASSERT_TRUE(v.running());
    EXPECT_GT(v.value(), 10); // the first frame already moves
    int beats = 0;
    for (double t = 10'100; v.running() && t < 12'000; t += kPaceMs, ++beats) {
        const double before = v.value();
        beatAt(t + 0.25); // a timer fires a little late
        if (v.running()) {
            EXPECT_NE(v.value(), before) << t;
        }
    }
    EXPECT_LE(beats, 7);
    EXPECT_EQ(v.value(), 20);
    const qsizetype moved = changes.size();
    beatAt(12'000);
    EXPECT_EQ(changes.size(), moved);

    // A run jumps to its start and ends on its target; stilled, it arrives at once.
    v.run(0, 1);
    EXPECT_TRUE(v.running());
    EXPECT_LT(v.value(), 1);
    v.setStill(true);
    EXPECT_FALSE(v.running());
    EXPECT_EQ(v.value(), 1);
    v.setTarget(5);
    EXPECT_EQ(v.value(), 5);
    // Stopped, it stays where it was.
    v.setStill(false);
    now = 20'000;
    v.setTarget(9);
    const double between = v.value();
    v.stop();
    beatAt(20'100);
    EXPECT_EQ(v.value(), between);
    PacedValue::setClockForTesting(nullptr);
}

TEST(SharedAnimations, QmlAnimationsUseOurOwnCurves) {
    // Qt 6.4's spline easing writes past its ten-segment store, so the kit's curves must reach QML
    // animations as our own functions, whole.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(import QtQuick
import Kestrova.UI
NumberAnimation { easing: Motion.snappySpring })",
                      QUrl(QStringLiteral("inline.qml")));
    std::unique_ptr<QObject> animation(component.create());
    ASSERT_TRUE(animation) << component.errorString().toStdString();
    const auto curve = animation->property("easing").value<QEasingCurve>();
    EXPECT_EQ(curve.type(), QEasingCurve::Custom);
    for (double u : {0.1, 0.3, 0.6}) EXPECT_DOUBLE_EQ(curve.valueForProgress(u), kitEasingValue(KitEasing::SnappySpring, u));

    // No view hands a curve to Qt's spline easing again.
    QStringList offenders;
    QDirIterator it(QStringLiteral(KESTROVA_SOURCE_DIR "/src"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("bezierCurve")) offenders << file.fileName();
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(u' ').toStdString();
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

// A bus daemon of the test's own, so tests running side by side never see each other's portal.
class PrivateBus {
public:
    PrivateBus() {
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        daemon_.start();
        if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000)) return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
        daemon_.terminate();
        daemon_.waitForFinished(3000);
    }
    bool ok() const { return !address_.isEmpty(); }
    QDBusConnection connect(const QString& name) {
        names_.append(name);
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

bool publish(QDBusConnection& bus, FakePortal& portal) {
    return bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
           bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

const QString kGnome = QStringLiteral("org.gnome.desktop.interface");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");

} // namespace

TEST(StillnessReader, FollowsAFakePortalAndTheAppSetting) {
    PrivateBus bus;
    if (!bus.ok()) GTEST_SKIP() << "cannot start a private bus";
    auto& store = kestrova::core::UserDefaults::standard();
    store.remove(QStringLiteral("reduceAppMotion"));

    DesktopSettings desktop(bus.connect(QStringLiteral("reader"))); // no portal yet: motion is not reduced
    StillnessReader reader(&desktop);
    QTest::qWait(100);
    EXPECT_FALSE(reader.still());

    FakePortal portal;
    portal.values[{kGnome, QStringLiteral("enable-animations")}] = false;
    QDBusConnection portalBus = bus.connect(QStringLiteral("portal"));
    ASSERT_TRUE(publish(portalBus, portal));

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
    portalBus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reader.still(); }, 3000));
}

TEST(Theme, FollowsThePortalsColourScheme) {
    PrivateBus bus;
    if (!bus.ok()) GTEST_SKIP() << "cannot start a private bus";
    FakePortal portal;
    portal.values[{kAppearance, QStringLiteral("color-scheme")}] = quint32(1);
    QDBusConnection portalBus = bus.connect(QStringLiteral("portal"));
    ASSERT_TRUE(publish(portalBus, portal));

    DesktopSettings desktop(bus.connect(QStringLiteral("reader")));
    Theme& theme = Theme::instance();
    theme.followDesktop(&desktop);
    EXPECT_TRUE(QTest::qWaitFor([&] { return theme.dark(); }, 3000));
    EXPECT_EQ(theme.window(), themeColors(true).window);
    portal.change(kAppearance, QStringLiteral("color-scheme"), quint32(2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !theme.dark(); }, 3000));

    // The accent colour follows the portal; "no preference" (channels outside 0…1) falls back to blue.
    const auto accent = [](double r, double g, double b) {
        QDBusArgument rgb;
        rgb.beginStructure();
        rgb << r << g << b;
        rgb.endStructure();
        return QVariant::fromValue(rgb);
    };
    portal.change(kAppearance, QStringLiteral("accent-color"), accent(0.2, 0.4, 0.6));
    EXPECT_TRUE(QTest::qWaitFor([&] { return theme.accent() == QColor::fromRgbF(0.2f, 0.4f, 0.6f); }, 3000));
    portal.change(kAppearance, QStringLiteral("accent-color"), accent(-1, -1, -1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return theme.accent() == theme.blue(); }, 3000));

    theme.setDark(true); // an explicit choice stops following the desktop
    portal.change(kAppearance, QStringLiteral("color-scheme"), quint32(2));
    QTest::qWait(100);
    EXPECT_TRUE(theme.dark());
    theme.followDesktop();
}

TEST(DesktopSettings, APinnedSchemeHoldsWhateverThePortalSays) {
    PrivateBus bus;
    if (!bus.ok()) GTEST_SKIP() << "cannot start a private bus";
    FakePortal portal;
    portal.values[{kAppearance, QStringLiteral("color-scheme")}] = quint32(2);
    QDBusConnection portalBus = bus.connect(QStringLiteral("portal"));
    ASSERT_TRUE(publish(portalBus, portal));

    DesktopSettings desktop(bus.connect(QStringLiteral("reader")));
    desktop.pinColorScheme(1);
    Theme& theme = Theme::instance();
    theme.followDesktop(&desktop);
    EXPECT_TRUE(theme.dark());
    // The portal's first answer and a later change both arrive; the pinned scheme stays.
    portal.change(kAppearance, QStringLiteral("color-scheme"), quint32(2));
    QTest::qWait(200);
    EXPECT_TRUE(theme.dark());
    EXPECT_EQ(desktop.preferences().colorScheme, std::optional<quint32>(1));
    theme.followDesktop();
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
