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
    // "  temp1_input: 45.000" lines, grouped under a chip line; values keyed by input name per chip order.
    QList<QHash<QString, double>> chipsSeen;
    for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n')) {
        static const QRegularExpression value(QStringLiteral("^\\s+((?:temp|fan)\\d+)_input:\\s+(-?[0-9.]+)"));
        if (line.isEmpty()) continue;
        if (!line.startsWith(u' ') && !line.contains(u':')) {
            chipsSeen.append(QHash<QString, double>());
            continue;
        }
        if (const auto m = value.match(line); m.hasMatch() && !chipsSeen.isEmpty())
            chipsSeen.last().insert(m.captured(1), m.captured(2).toDouble());
    }
    int compared = 0;
    auto anyChipHas = [&](const QString& input, double value, double tolerance) {
        for (const auto& chip : chipsSeen)
            if (chip.contains(input) && std::abs(chip.value(input) - value) <= tolerance) return true;
        return false;
    };
    for (const auto& t : scan.temperatures) {
        if (t.input.startsWith(u'z')) continue; // thermal zones are no lm-sensors input
        EXPECT_TRUE(anyChipHas(t.input, t.celsius, 0.5)) << t.chip.toStdString() << " " << t.input.toStdString();
        ++compared;
    }
    for (const auto& f : scan.fans) {
        if (!f.rpm) continue;
        EXPECT_TRUE(anyChipHas(f.input, *f.rpm, std::max(1.0, *f.rpm * 0.02))) << f.chip.toStdString();
        ++compared;
    }
    if (compared == 0) GTEST_SKIP() << "no chip input both readers read";
}
