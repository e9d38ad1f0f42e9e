#include "core/MetricHistoryRecorder.h"
#include "core/UserDefaults.h"
#include "overview/OverviewModel.h"
#include "platform/Port.h"
#include "platform/fake/FakeClock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrova;

namespace {

int recordedBuckets(const QVariantMap& card) {
    int n = 0;
    for (const QVariant& b : card.value("buckets").toList()) n += b.isNull() ? 0 : 1;
    return n;
}

} // namespace

// The recorder stores the minute under way as soon as its first sample arrives; the day and week charts
// leave it out until it is closed, so a fresh archive shows the placeholder beside its "not recorded yet"
// caption instead of a lone dot.
TEST(OverviewHistoryRow, MinuteUnderWayIsNotYetRecorded) {
    // Twenty seconds into the current wall-clock minute, so the chart agrees on "now" with the recorder
    // whichever clock it reads.
    const qint64 minute = QDateTime::currentDateTimeUtc().toSecsSinceEpoch() / 60;
    auto clock =
        std::make_shared<platform::fake::FakeClock>(QDateTime::fromSecsSinceEpoch(minute * 60 + 20, Qt::UTC));
    platform::ScopedPort<platform::Clock> scoped(clock);
    QTemporaryDir dir;
    core::UserDefaults defaults(dir.filePath("Kestrova.json"));
    core::MetricHistoryRecorder recorder(QString{});
    overview::OverviewModel model;
    model.setDefaults(&defaults);
    model.setHistory(&recorder);

    recorder.record(40, 12);
    for (const char* window : {"day", "week"}) {
        SCOPED_TRACE(window);
        model.setWindowName(window);
        const auto cards = model.trendCards();
        ASSERT_EQ(cards.size(), 2);
        for (const QVariant& c : cards) {
            const QVariantMap card = c.toMap();
            EXPECT_EQ(card.value("buckets").toList().size(), 60);
            EXPECT_EQ(recordedBuckets(card), 0) << card.value("title").toString().toStdString();
            EXPECT_TRUE(card.value("caption").toString().endsWith(" · not recorded yet"));
        }
    }

    // Once the next minute begins the first one is closed and drawn, in the newest bucket.
    clock->advance(60);
    recorder.record(30, 12);
    model.setWindowName("day");
    const QVariantMap cpu = model.trendCards().at(0).toMap();
    EXPECT_EQ(recordedBuckets(cpu), 1);
    EXPECT_DOUBLE_EQ(cpu.value("buckets").toList().last().toDouble(), 40);

    // The live window is untouched: it traces the sampler's own samples.
    model.setWindowName("live");
    EXPECT_FALSE(model.trendCards().at(0).toMap().contains("buckets"));
}
