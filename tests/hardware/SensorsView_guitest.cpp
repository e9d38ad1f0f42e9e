/*
 * Checks the sensors page in three layers: the pure formatting functions, the page model's rows
 * and texts, and the QML view drawn from them. The SensorsPage fixture feeds fake sources to a
 * real SensorsMonitor, which the model or the view then observes. A test edits the fakes' results
 * and calls poll(), which returns once the monitor has published, and then reads the derived
 * values. Temperatures stay in Celsius up to the model, where the user's unit is applied to the
 * texts alone.
 */
#include "core/UserDefaults.h"
#include "hardware/SensorsFormat.h"
#include "hardware/SensorsPageModel.h"
#include "platform/Port.h"
#include "platform/fake/FakeSensorSource.h"
#include "platform/fake/FakeSmcTransport.h"
#include "ui/KitSetup.h"
#include "ui/Theme.h"
#include "TestEnv.h"

#include <QEventLoop>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <QSignalSpy>
#include <QUuid>
#include "ViewProbe.h"

#include <gtest/gtest.h>
#include <limits>

// Statically linked QML plugins must be imported by name. Otherwise the linker may drop them and
// the view's modules would not be found at run time.
Q_IMPORT_QML_PLUGIN(Kestrova_UIPlugin)
Q_IMPORT_QML_PLUGIN(Kestrova_HardwarePlugin)

using namespace kestrova;
using kestrova::test::settle;
using kestrova::test::shown;
using namespace kestrova::hardware;
namespace fmt = hardware::sensorsformat;

TEST(SensorsFormat, BandsEmphasisAndMeter) {
    // Expected colours are taken from the live theme, so the test fixes which band maps to which
    // colour and not the shades themselves.
    const auto& theme = ui::Theme::instance();
    struct Case {
        double celsius;
        QColor row, peak;
        bool emphasised;
    };
    // Each band includes its lower edge: yellow starts at exactly 60 and red at exactly 85. Row
    // and peak differ only below 60, where the row is blue and the peak stays neutral.
    const Case cases[] = {
        {59.9, theme.blue(), theme.secondary(), false}, {60, theme.yellow(), theme.yellow(), false},
        {84.9, theme.yellow(), theme.yellow(), false},  {85, theme.red(), theme.red(), true},
        {130, theme.red(), theme.red(), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fmt::rowTint(c.celsius), c.row) << c.celsius;
        EXPECT_EQ(fmt::peakTint(c.celsius), c.peak) << c.celsius;
        EXPECT_EQ(fmt::emphasised(c.celsius), c.emphasised) << c.celsius;
    }
    // The meter's scale ends at 100 °C, so 42 fills 0.42 of it.
    EXPECT_DOUBLE_EQ(fmt::meterFraction(42), 0.42);
    EXPECT_EQ(fmt::meterFraction(130), 1.0); // above the ceiling fills the meter
}

TEST(SensorsFormat, FanTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Half a turn per minute counts as stopped and is not shown as "0 RPM".
    EXPECT_EQ(fmt::fanSpeedText(0.5), "Stopped");
    // Speeds are cut to whole numbers, not rounded: 1843.7 stays 1843.
    EXPECT_EQ(fmt::fanSpeedText(1843.7), "1843 RPM");
    EXPECT_EQ(fmt::fanSpeedText(std::nullopt), "No reading");
    // NaN and infinity are treated like a missing value, so they never reach the number
    // formatting.
    EXPECT_EQ(fmt::fanSpeedText(nan), "No reading");
    EXPECT_EQ(fmt::fanSpeedText(inf), "No reading");
    // Ids count from 0 and titles from 1.
    EXPECT_EQ(fmt::fanTitle({2, {}, {}, {}}), "Fan 3");

    EXPECT_EQ(fmt::fanRangeText({0, 2000.0, 1200.9, 6000.2}), "1200 \u2013 6000 RPM");
    // A range is shown only if both limits are known and the maximum lies above the minimum.
    EXPECT_EQ(fmt::fanRangeText({0, 2000.0, 1200.0, 1200.0}), "");
    EXPECT_EQ(fmt::fanRangeText({0, 2000.0, std::nullopt, 6000.0}), "");
    // The position between the limits: (3600 - 1200) / (6000 - 1200) = 0.5.
    EXPECT_DOUBLE_EQ(*fmt::fanGaugeFraction({0, 3600.0, 1200.0, 6000.0}), 0.5);
    // Speeds outside the limits are clamped: 9000 would give 1.625 and 100 a negative fraction.
    EXPECT_EQ(fmt::fanGaugeFraction({0, 9000.0, 1200.0, 6000.0}), 1.0);
    EXPECT_EQ(fmt::fanGaugeFraction({0, 100.0, 1200.0, 6000.0}), 0.0);
    // Equal limits would mean dividing by zero, so the result is empty, as it is for a missing or
    // NaN speed.
    EXPECT_FALSE(fmt::fanGaugeFraction({0, 1300.0, 1200.0, 1200.0})); // min = max: no gauge
    EXPECT_FALSE(fmt::fanGaugeFraction({0, std::nullopt, 1200.0, 6000.0}));
    EXPECT_FALSE(fmt::fanGaugeFraction({0, nan, 1200.0, 6000.0}));
}

namespace {

class SensorsPage : public ::testing::Test {
protected:
    SensorsPage()
        : chips_(std::make_shared<platform::fake::FakeSensorSource>()),
          smc_(std::make_shared<platform::fake::FakeSmcTransport>()), chipPort_(chips_), smcPort_(smc_),
          defaults_(test::tempRoot() + "/sensors-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".json") {
        // No controller, so readings and messages depend on the chip source alone.
        smc_->opened = {false, 0};
        model_.setDefaults(&defaults_);
    }

    // Runs one complete poll. The spy is created before refresh() so the end of the poll cannot be
    // missed, and waiting on it runs the event loop that delivers the result.
    void poll() {
        QSignalSpy finished(&monitor_, &SensorsMonitor::pollFinished);
        monitor_.refresh();
        ASSERT_TRUE(finished.wait(5000));
    }

    // The declaration order matters. The ports are built from the fakes above them, and the
    // monitor is built after the ports are installed. The model comes last, so it is destroyed
    // before the monitor and the defaults it was given pointers to.
    std::shared_ptr<platform::fake::FakeSensorSource> chips_;
    std::shared_ptr<platform::fake::FakeSmcTransport> smc_;
    platform::ScopedPort<platform::SensorSource> chipPort_;
    platform::ScopedPort<platform::SmcTransport> smcPort_;
    core::UserDefaults defaults_;
    SensorsMonitor monitor_;
    SensorsPageModel model_;
};

} // namespace

TEST_F(SensorsPage, RowsTitlesPeakAndUnit) {
    chips_->result.anySource = true;
    chips_->result.temperatures = {{"coretemp", "temp1", "Package id 0", 50.0},
                                   {"coretemp", "temp2", "Core 0", 85.0},
                                   {"nct6798", "temp3", "<b>VRM</b>", 60.0}};
    model_.setMonitor(&monitor_);
    // A monitor that has not polled yet gives the empty state and no peak, not a row of zeros.
    EXPECT_TRUE(model_.showsEmptyState());
    EXPECT_FALSE(model_.hasPeak());
    poll();

    const QVariantList rows = model_.temperatures();
    ASSERT_EQ(rows.size(), 3);
    const QVariantMap first = rows[0].toMap(), second = rows[1].toMap(), third = rows[2].toMap();
    // Both coretemp inputs fall into the CPU group, so the title is numbered and the chip's own
    // label moves to the second line as rawKey.
    EXPECT_EQ(first["title"], "CPU 1");
    EXPECT_EQ(second["title"], "CPU 2");
    EXPECT_TRUE(first["showsKey"].toBool());
    EXPECT_EQ(first["rawKey"], "Package id 0");
    EXPECT_TRUE(first["striped"].toBool());
    EXPECT_FALSE(second["striped"].toBool());
    EXPECT_EQ(first["valueText"], "50.0\u00B0C");
    EXPECT_TRUE(second["emphasised"].toBool());
    EXPECT_EQ(second["tint"].value<QColor>(), ui::Theme::instance().red());
    // A chip of no group: the key is the title and there is no second line.
    EXPECT_EQ(third["title"], "nct6798:temp3");
    EXPECT_FALSE(third["showsKey"].toBool());
    // The peak is the hottest reading wherever it stands in the list, here the middle row.
    EXPECT_EQ(model_.peakText(), "Peak 85.0\u00B0C");
    EXPECT_FALSE(model_.showsFans());
    EXPECT_FALSE(model_.hasError());

    // Fahrenheit changes the texts only.
    QSignalSpy rowsChanged(&model_, &SensorsPageModel::temperaturesChanged);
    // The model follows the defaults live: one write gives one change signal, with no new poll.
    defaults_.setValue("temperatureUnit", "F");
    EXPECT_EQ(rowsChanged.size(), 1);
    // 50 × 9 / 5 + 32 = 122; the peak of 85 becomes 185 the same way.
    EXPECT_EQ(model_.temperatures()[0].toMap()["valueText"], "122.0\u00B0F");
    // The tint is still chosen from 50 °C. Judged by the displayed 122 it would be red.
    EXPECT_EQ(model_.temperatures()[0].toMap()["tint"].value<QColor>(), ui::Theme::instance().blue());
    EXPECT_EQ(model_.peakText(), "Peak 185.0\u00B0F");
    defaults_.setValue("temperatureUnit", "K");
    EXPECT_EQ(model_.temperatures()[0].toMap()["valueText"], "50.0\u00B0K");
}

TEST_F(SensorsPage, FansAndTheEmptyState) {
    chips_->result.anySource = true;
    // The first fan's minimum of 0.0 is a valid limit, so it has a gauge although it stands still.
    // The second has equal limits and gets neither gauge nor range.
    chips_->result.fans = {{"dell_smm", "fan1", 0.5, 0.0, 4900.0}, {"thinkpad", "fan1", 1843.7, 1200.0, 1200.0},
                           {"nct6798", "fan2", std::nullopt, std::nullopt, std::nullopt}};
    model_.setMonitor(&monitor_);
    poll();
    const QVariantList fans = model_.fans();
    ASSERT_EQ(fans.size(), 3);
    EXPECT_EQ(fans[0].toMap()["speedText"], "Stopped");
    EXPECT_TRUE(fans[0].toMap()["showsGauge"].toBool());
    EXPECT_EQ(fans[1].toMap()["speedText"], "1843 RPM");
    EXPECT_FALSE(fans[1].toMap()["showsGauge"].toBool());
    EXPECT_FALSE(fans[1].toMap()["showsRange"].toBool());
    // The fan without a speed keeps its row and its number.
    EXPECT_FALSE(fans[2].toMap()["hasReading"].toBool());
    EXPECT_EQ(fans[2].toMap()["speedText"], "No reading");
    EXPECT_EQ(fans[2].toMap()["title"], "Fan 3");
    // Fans but no temperatures: the empty state, no peak, no message.
    EXPECT_TRUE(model_.showsEmptyState());
    EXPECT_FALSE(model_.hasPeak());
    EXPECT_FALSE(model_.hasError());

    chips_->result = {};
    // Created after the first poll, so it counts only the change from no message to this one.
    QSignalSpy errorChanged(&model_, &SensorsPageModel::lastErrorChanged);
    poll();
    EXPECT_FALSE(model_.showsFans());
    EXPECT_EQ(model_.lastError(), "No hardware sensors were found.");
    EXPECT_EQ(errorChanged.size(), 1);
}

namespace {

// Stands in for a window of the program: the kit's views read its density.
class SectionWindow : public QQuickView {
    Q_OBJECT
    Q_PROPERTY(int density READ density CONSTANT)
public:
    int density() const { return 0; }
};

} // namespace

TEST_F(SensorsPage, TheViewShowsWhatTheModelDerives) {
    // Local to the test, so the window and its QML items are gone before the fixture destroys the
    // monitor they are bound to.
    SectionWindow window;
    // The kit must be installed in the engine before setSource() loads QML that uses it.
    ui::installKit(*window.engine());
    QStringList warnings;
    // Collects warnings from before loading until the last check, so a broken binding in either
    // the empty or the filled state fails the test.
    QObject::connect(window.engine(), &QQmlEngine::warnings, [&warnings](const QList<QQmlError>& list) {
        for (const auto& e : list) warnings.append(e.toString());
    });
    // Initial properties are applied when the root object is created, so they have to be set
    // before setSource().
    window.setInitialProperties({{"monitor", QVariant::fromValue(&monitor_)}});
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.resize(900, 800);
    window.setSource(QUrl(QStringLiteral("qrc:/Kestrova/Hardware/SensorsView.qml")));
    for (const auto& e : window.errors()) warnings.append(e.toString());
    ASSERT_EQ(window.status(), QQuickView::Ready) << warnings.join('\n').toStdString();
    window.show();

    // No sensors: the header without a peak, the empty state and the red message; no fans.
    poll();
    // The items are inspected only after the view has had time to follow the published change.
    settle(200);
    QQuickItem* root = window.rootObject();
    EXPECT_EQ(shown(root, "emptyState").size(), 1);
    EXPECT_TRUE(shown(root, "fansGroup").isEmpty());
    EXPECT_TRUE(shown(root, "peakText").isEmpty());
    ASSERT_EQ(shown(root, "lastError").size(), 1);
    EXPECT_EQ(shown(root, "lastError")[0]->property("text"), "No hardware sensors were found.");
    ASSERT_EQ(shown(root, "emptyHeadline").size(), 1);
    EXPECT_EQ(shown(root, "emptyHeadline")[0]->property("text"), "No readings");
    EXPECT_EQ(shown(root, "emptySymbol").size(), 1);

    chips_->result.anySource = true;
    // The second chip has no group and no label, yet its 86 is the peak, which shows that the
    // header looks at all rows.
    chips_->result.temperatures = {{"coretemp", "temp1", "Package id 0", 50.0}, {"nct6798", "temp1", {}, 86.0}};
    chips_->result.fans = {{"dell_smm", "fan1", 2650.0, 0.0, 4900.0}, {"thinkpad", "fan1", 1843.7, {}, {}}};
    poll();
    settle(200);
    EXPECT_TRUE(shown(root, "emptyState").isEmpty());
    EXPECT_TRUE(shown(root, "lastError").isEmpty());
    EXPECT_EQ(shown(root, "fanGauge").size(), 1); // the fan without limits has no gauge
    EXPECT_EQ(shown(root, "fanRange").size(), 1);
    // Meters belong to the temperature rows, one each, while gauge and range need a fan with
    // usable limits.
    EXPECT_EQ(shown(root, "rowMeter").size(), 2);
    EXPECT_EQ(shown(root, "rowKey").size(), 1); // the grouped row only
    ASSERT_EQ(shown(root, "peakText").size(), 1);
    EXPECT_EQ(shown(root, "peakText")[0]->property("text"), "Peak 86.0\u00B0C");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

#include "SensorsView_guitest.moc"
