#include "hardware/SensorsMonitor.h"
#include "platform/linux/ApplesmcTransport.h"
#include "platform/linux/HwmonSensorSource.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace kestrova;

// The live chips against lm-sensors' raw output: every temperature and fan input that both read
// agrees within 0.5 °C and 2 % RPM.
TEST(SensorsAgreement, HwmonAgreesWithLmSensors) {
    platform::linux_::HwmonSensorSource chips;
    const auto scan = chips.scan();
    if (scan.temperatures.isEmpty() && scan.fans.isEmpty())
        GTEST_SKIP() << "this machine exposes no hardware sensor chips";
    const QString sensors = QStandardPaths::findExecutable(QStringLiteral("sensors"));
    if (sensors.isEmpty()) GTEST_SKIP() << "lm-sensors (the sensors command) is not installed";
    QProcess p;
    p.start(sensors, {QStringLiteral("-u")});
    ASSERT_TRUE(p.waitForFinished(15000));
    // "  temp1_input: 45.000" lines, grouped under their chip's header line; each header ("coretemp-isa-0000") starts with its hwmon name and a dash.
    QList<QPair<QString, QHash<QString, double>>> chipsSeen;
    for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n')) {
        static const QRegularExpression value(QStringLiteral("^\\s+((?:temp|fan)\\d+)_input:\\s+(-?[0-9.]+)"));
        if (line.isEmpty()) continue;
        if (!line.startsWith(u' ') && !line.contains(u':')) {
            chipsSeen.append({line.trimmed(), {}});
            continue;
        }
        if (const auto m = value.match(line); m.hasMatch() && !chipsSeen.isEmpty())
            chipsSeen.last().second.insert(m.captured(1), m.captured(2).toDouble());
    }
    // Readings move while the two readers run: one of ours from before and one from after must agree.
    const auto after = chips.scan();
    QHash<QString, double> later;
    for (const auto& t : after.temperatures) later.insert(t.chip + u'/' + t.input, t.celsius);
    for (const auto& f : after.fans)
        if (f.rpm) later.insert(f.chip + u'/' + f.input, *f.rpm);
    int compared = 0;
    auto anyChipHas = [&](const QString& chip, const QString& input, double value, double tolerance) {
        const QString name = chip.section(u'#', 0, 0) + u'-';
        for (const auto& [header, inputs] : chipsSeen)
            if (header.startsWith(name) && inputs.contains(input) && std::abs(inputs.value(input) - value) <= tolerance)
                return true;
        return false;
    };
    for (const auto& t : scan.temperatures) {
        if (t.input.startsWith(u'z')) continue; // thermal zones are no lm-sensors input
        const double then = later.value(t.chip + u'/' + t.input, t.celsius);
        EXPECT_TRUE(anyChipHas(t.chip, t.input, t.celsius, 0.5) || anyChipHas(t.chip, t.input, then, 0.5))
            << t.chip.toStdString() << " " << t.input.toStdString();
        ++compared;
    }
    for (const auto& f : scan.fans) {
        if (!f.rpm) continue;
        const double then = later.value(f.chip + u'/' + f.input, *f.rpm);
        const double tolerance = std::max(1.0, *f.rpm * 0.02);
        EXPECT_TRUE(anyChipHas(f.chip, f.input, *f.rpm, tolerance) || anyChipHas(f.chip, f.input, then, tolerance))
            << f.chip.toStdString() << " " << f.input.toStdString();
        ++compared;
    }
    if (compared == 0) GTEST_SKIP() << "no chip input both readers read";
}
