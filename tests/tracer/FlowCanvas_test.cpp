#include "core/SystemMonitor.h"
#include "disks/DiskIOMonitor.h"
#include "network/NetworkMonitor.h"
#include "tracer/FlowCanvasGeometry.h"
#include "tracer/FlowTracer.h"
#include "tracer/TracerFlowCanvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <limits>

using namespace kestrova;
using namespace kestrova::tracer;
namespace cv = kestrova::tracer::canvas;

namespace {

TraceApp app(const QString& id, double cpu, quint64 memory = 0, double read = 0, double write = 0, double in = 0,
             double out = 0) {
    return {id, id, std::nullopt, {{1, id, cpu, memory, read, write, in, out}}};
}

} // namespace

TEST(FlowCanvasGeometry, SpreadCentresOneAndSpansTheRestWithoutClamping) {
    EXPECT_TRUE(cv::spread(0, 58, 700, 10).isEmpty());
    EXPECT_EQ(cv::spread(1, 48, 700, 10), QList<double>{10 + (700 - 20 - 48) / 2.0});
    EXPECT_EQ(cv::spread(4, 58, 700, 10), (QList<double>{10, 10 + 622 / 3.0, 10 + 2 * 622 / 3.0, 632}));
    // Below 2 × 10 + 58 the one box leaves the margins; nothing is clamped.
    EXPECT_EQ(cv::spread(1, 58, 60, 10), QList<double>{1});
    const QList<double> low = cv::spread(4, 58, 200, 10); // below 252: the boxes overlap
    EXPECT_LT(low[1] - low[0], 58);
    // So a short canvas shows only the app boxes that stack apart: 3 of 48 in 200, 8 in 700, never none.
    EXPECT_EQ(cv::appsThatFit(200), 3);
    EXPECT_EQ(cv::spread(3, 48, 200, 10)[1] - cv::spread(3, 48, 200, 10)[0] >= 48, true);
    EXPECT_GE(cv::appsThatFit(700), 8);
    EXPECT_EQ(cv::appsThatFit(10), 1);
    EXPECT_EQ(cv::shownAppLimit(200), 3);
    EXPECT_EQ(cv::shownAppLimit(2000), 8);

    const cv::Layout l = cv::layout(traceModeResources(TraceMode::all), 1, QSizeF(1100, 700));
    ASSERT_EQ(l.resources.size(), 4);
    EXPECT_EQ(l.resources[0].second, QRectF(10, 10, 170, 58));
    EXPECT_EQ(l.resources[3].second.bottom(), 690);
    ASSERT_EQ(l.apps.size(), 1);
    EXPECT_EQ(l.apps[0], QRectF(1100 - 10 - 230, 326, 230, 48)); // centred
    EXPECT_DOUBLE_EQ(cv::layout({}, 1, QSizeF(400, 300)).apps[0].width(), 0.34 * 400);
}

TEST(FlowCanvasGeometry, TopEightByTheModesScore) {
    QList<TraceApp> apps;
    for (int i = 0; i < 9; ++i) apps.append(app(QString::number(i), 1 + i, quint64(100 - i)));
    TraceTotals totals;
    totals.cpuPercent = 100;
    totals.memUsedBytes = 1000;
    const QList<TraceApp> cpuTop = cv::topApps(apps, TraceMode::cpu, totals);
    ASSERT_EQ(cpuTop.size(), 8);
    EXPECT_EQ(cpuTop.front().id, "8");
    EXPECT_EQ(cpuTop.back().id, "1"); // the ninth (id 0) gets no box and no ribbon
    const QList<TraceApp> memTop = cv::topApps(apps, TraceMode::memory, totals);
    EXPECT_EQ(memTop.front().id, "0");
    // Equal scores keep the tracer's order.
    const QList<TraceApp> tied = cv::topApps({app("x", 1), app("y", 1)}, TraceMode::cpu, totals);
    EXPECT_EQ(tied[0].id, "x");
}

TEST(FlowCanvasGeometry, Ribbons) {
    const QRectF res(10, 10, 170, 58), box(860, 326, 230, 48);
    EXPECT_FALSE(cv::ribbon(0.004, res, box));
    EXPECT_FALSE(cv::ribbon(std::numeric_limits<double>::quiet_NaN(), res, box));
    const auto thin = cv::ribbon(0.0041, res, box);
    ASSERT_TRUE(thin);
    EXPECT_NEAR(thin->width, 2.52, 0.01);
    for (const double share : {1.0, 7.5, std::numeric_limits<double>::infinity()}) {
        const auto wide = cv::ribbon(share, res, box);
        ASSERT_TRUE(wide);
        EXPECT_DOUBLE_EQ(wide->width, 17.5);
        EXPECT_DOUBLE_EQ(wide->opacity, 0.57);
    }
    const auto r = cv::ribbon(0.5, res, box);
    EXPECT_EQ(r->start, QPointF(180, 39));
    EXPECT_EQ(r->end, QPointF(860, 350));
    EXPECT_EQ(r->control1, QPointF(520, 39));
    EXPECT_EQ(r->at(0), r->start);
    EXPECT_EQ(r->at(1), r->end);
}

TEST(FlowCanvasGeometry, Dots) {
    EXPECT_EQ(cv::dotCount(0), 2);
    EXPECT_EQ(cv::dotCount(0.5), 5); // 2.5 rounds away from zero
    EXPECT_EQ(cv::dotCount(1), 7);
    EXPECT_EQ(cv::dotCount(std::numeric_limits<double>::quiet_NaN()), 2);
    EXPECT_DOUBLE_EQ(cv::dotSpeed(0), 0.18);
    EXPECT_DOUBLE_EQ(cv::dotRadius(2), 1.6);

    // A sender's network dots run from the app; a reader's disk dots towards it; CPU always towards it.
    const TraceApp sender = app("s", 0, 0, 0, 0, 1000, 90'000);
    EXPECT_TRUE(cv::dotsReversed(TraceResource::network, sender));
    EXPECT_FALSE(cv::dotsReversed(TraceResource::network, app("r", 0, 0, 0, 0, 5, 5)));
    EXPECT_TRUE(cv::dotsReversed(TraceResource::disk, app("w", 0, 0, 1, 2)));
    EXPECT_FALSE(cv::dotsReversed(TraceResource::cpu, sender));

    // With motion reduced the clock is 0: evenly spaced and still.
    EXPECT_EQ(cv::dotParameters(4, 0, 0.9, false), (QList<double>{0, 0.25, 0.5, 0.75}));
    EXPECT_EQ(cv::dotParameters(4, 0, 0.9, true), (QList<double>{1, 0.75, 0.5, 0.25}));
    const QList<double> later = cv::dotParameters(2, 10.25, 0.18, false); // 1.845 passes travelled
    EXPECT_NEAR(later[0], 0.845, 1e-9);
    EXPECT_NEAR(later[1], 0.345, 1e-9);
    EXPECT_EQ(cv::dotParameters(2, std::numeric_limits<double>::infinity(), 0.5, false), (QList<double>{0, 0.5}));
}

TEST(FlowCanvasGeometry, DotsStayInsideAnyCanvasWhoseBoxesKeepTheirMargins) {
    // The canvas clips its moving dots only when it is too low for its boxes to keep their margins.
    cv::Frame f;
    for (int i = 0; i < 9; ++i)
        f.apps.append(app(QStringLiteral("a%1").arg(i), 40 - i, quint64(1) << 28, 2e6, 3e6 * (i % 2), 1e6, 2e6 * (i % 3)));
    f.totals = {100, quint64(1) << 30, quint64(1) << 33, 2e6, 3e6, 1e6, 2e6};
    for (const char* mode : {"All Flows", "CPU", "Disk I/O", "Network"})
        for (const QSizeF size : {QSizeF(120, 78), QSizeF(640, 100), QSizeF(1400, 260), QSizeF(300, 900)})
            for (const double clock : {0.0, 0.37, 5.9}) {
                f.mode = traceModeFromRawValue(QString::fromLatin1(mode)).value();
                f.clock = clock;
                const QList<cv::Dot> dots = cv::dots(f, {}, size);
                ASSERT_FALSE(dots.isEmpty()) << mode;
                for (const cv::Dot& d : dots) {
                    const double reach = d.radius + 1; // the dot's image has a pixel to spare
                    EXPECT_TRUE(QRectF(QPointF(0, 0), size)
                                    .contains(QRectF(d.centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach))))
                        << mode << " " << size.width() << "x" << size.height() << " at " << d.centre.x() << ","
                        << d.centre.y();
                }
            }
}

TEST(FlowCanvasGeometry, TapsSelectToggleAndClear) {
    const cv::Layout l = cv::layout(traceModeResources(TraceMode::all), 2, QSizeF(1100, 700));
    const QRectF first = l.apps[0];
    EXPECT_EQ(cv::hitApp(l, first.center()), 0);
    EXPECT_EQ(cv::hitApp(l, QPointF(first.left() - 3, first.center().y())), 0); // within the 4-point slop
    EXPECT_FALSE(cv::hitApp(l, QPointF(first.left() - 5, first.center().y())));
    EXPECT_FALSE(cv::hitApp(l, l.resources[0].second.center()));

    EXPECT_EQ(cv::selectionAfterTap(QString(), QStringLiteral("a")), "a");
    EXPECT_EQ(cv::selectionAfterTap(QStringLiteral("a"), QStringLiteral("a")), QString());
    EXPECT_EQ(cv::selectionAfterTap(QStringLiteral("a"), QStringLiteral("b")), "b");
    EXPECT_EQ(cv::selectionAfterTap(QStringLiteral("a"), std::nullopt), QString());
}

TEST(FlowCanvasGeometry, AnimatesOnlyWhenADotCanMove) {
    EXPECT_FALSE(cv::isAnimating(TraceMode::all, {}));
    EXPECT_FALSE(cv::isAnimating(TraceMode::all, {app("idle", 0.5, 1 << 20)}));
    EXPECT_TRUE(cv::isAnimating(TraceMode::all, {app("busy", 3)}));
    EXPECT_TRUE(cv::isAnimating(TraceMode::disk, {app("busy", 3)})); // any activity moves the dots
    EXPECT_FALSE(cv::isAnimating(TraceMode::memory, {app("busy", 3)}));
}

TEST(FlowCanvasGeometry, AppDetailByMode) {
    const TraceApp a = app("a", 12.5, 1 << 20, 0, 200'000);
    EXPECT_EQ(cv::appDetail(a, TraceMode::all), "12.5% \u00B7 1 MB \u00B7 W 200 KB/s");
    EXPECT_EQ(cv::appDetail(app("b", 1, 0), TraceMode::all), "1.0% \u00B7 0 bytes");
    EXPECT_EQ(cv::appDetail(a, TraceMode::cpu), "12.5%");
}

TEST(FlowCanvasGeometry, DrawsWithoutSizeOrWithNonFiniteInputs) {
    cv::Frame f;
    f.apps = {app("n", std::numeric_limits<double>::quiet_NaN(), 0, std::numeric_limits<double>::infinity()),
              app("m", 5)};
    f.clock = std::numeric_limits<double>::infinity();
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    cv::drawFlows(painter, f, {}, QSizeF(300, 200));
    cv::drawFlows(painter, f, {}, QSizeF(std::numeric_limits<double>::quiet_NaN(), 10));
    cv::drawFlows(painter, f, {}, QSizeF(0, 0));
    SUCCEED();
}

TEST(FlowCanvasGeometry, TheLayersMakeTheWholeFrame) {
    // The canvas keeps the layers below and above the dots while they move, the boxes in two narrow
    // columns: put together they must give the frame drawn in one go, no box stroke cut off.
    cv::Frame f;
    f.apps = {app("a", 40, 1 << 28, 300'000, 0, 50'000), app("b", 8, 1 << 26), app("c", 0.5, 1 << 20)};
    f.totals.cpuPercent = 48.5;
    f.totals.memUsedBytes = quint64(1) << 29;
    f.totals.memTotalBytes = quint64(1) << 30;
    f.totals.diskReadRate = 300'000;
    f.totals.netOutRate = 50'000;
    f.selectedID = QStringLiteral("b");
    f.clock = 12.3;
    cv::Palette palette;
    palette.primary = Qt::black;
    palette.cpu = Qt::blue;
    palette.memory = Qt::magenta;
    palette.disk = Qt::darkYellow;
    palette.network = Qt::green;
    const QSizeF size(640, 400);
    const auto blank = [] {
        QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    };
    QImage whole = blank();
    {
        QPainter p(&whole);
        cv::drawFlows(p, f, palette, size);
    }
    QImage below = blank(), layered = blank();
    {
        QPainter p(&below);
        cv::drawFlows(p, f, palette, size, cv::kBelowDots);
    }
    // Each column of boxes is painted into an image of its own strip only, as the canvas does.
    const auto column = [&](QRectF strip, cv::Layer boxes) {
        QImage image(strip.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.translate(-strip.topLeft());
        cv::drawFlows(p, f, palette, size, boxes);
        return image;
    };
    const QRectF left = cv::resourceColumn(size), right = cv::appColumn(size);
    EXPECT_LT(left.right(), right.left());
    {
        QPainter p(&layered);
        p.drawImage(0, 0, below);
        cv::drawFlows(p, f, palette, size, cv::kDots);
        p.drawImage(left.topLeft(), column(left, cv::kResourceBoxes));
        p.drawImage(right.topLeft(), column(right, cv::kAppBoxes));
    }
    EXPECT_NE(below, whole); // the dots and boxes are not in the lower layer
    int off = 0;
    for (int y = 0; y < whole.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(layered.constScanLine(y));
        for (int x = 0; x < whole.width(); ++x) {
            // Blending a layer of its own rounds differently by a step or two.
            if (std::abs(qAlpha(a[x]) - qAlpha(b[x])) > 3 || std::abs(qRed(a[x]) - qRed(b[x])) > 3 ||
                std::abs(qGreen(a[x]) - qGreen(b[x])) > 3 || std::abs(qBlue(a[x]) - qBlue(b[x])) > 3)
                ++off;
        }
    }
    EXPECT_EQ(off, 0);
}

TEST(FlowCanvasGeometry, GridMatchesItsStrokedLines) {
    // The grid is filled column by column rather than stroked; at each device scale it must still show the
    // stroke's lines, strictly inside the canvas, at the stroke's coverage (crossings blend a step apart).
    cv::Palette palette;
    palette.primary = QColor(20, 20, 30);
    struct Case {
        QSizeF size;
        double scale;
    };
    for (const Case& c : {Case{{300, 130}, 1}, Case{{310, 145}, 1}, Case{{300, 130}, 2}, Case{{247, 111}, 1.5}}) {
        SCOPED_TRACE(QStringLiteral("%1x%2 at %3").arg(c.size.width()).arg(c.size.height()).arg(c.scale).toStdString());
        const QSize pixels = (c.size * c.scale).toSize();
        QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied), stroked = drawn;
        drawn.fill(Qt::transparent);
        stroked.fill(Qt::transparent);
        {
            QPainter p(&drawn);
            p.scale(c.scale, c.scale);
            cv::drawFlows(p, {}, palette, c.size, cv::kBelowDots);
        }
        {
            QPainter p(&stroked);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.scale(c.scale, c.scale);
            QPainterPath grid;
            for (double x = cv::kGridSpacing; x < c.size.width(); x += cv::kGridSpacing) {
                grid.moveTo(x, 0);
                grid.lineTo(x, c.size.height());
            }
            for (double y = cv::kGridSpacing; y < c.size.height(); y += cv::kGridSpacing) {
                grid.moveTo(0, y);
                grid.lineTo(c.size.width(), y);
            }
            QColor line = palette.primary;
            line.setAlphaF(0.05f);
            p.strokePath(grid, QPen(line, 0.5));
        }
        int off = 0, painted = 0;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = stroked.pixel(x, y);
                painted += qAlpha(a) > 0;
                if (std::abs(qAlpha(a) - qAlpha(b)) > 1) ++off;
            }
        EXPECT_EQ(off, 0);
        EXPECT_GT(painted, pixels.height() * 4); // at least the vertical lines are there
    }
}

// The item over a tracer whose published apps the test sets through a computation.
class FlowCanvasItem : public ::testing::Test {
protected:
    core::SystemMonitor monitor;
    network::NetworkMonitor network;
    disks::DiskIOMonitor diskIO;
    FlowTracer tracer{monitor, network, diskIO};
    QQuickWindow window;
    TracerFlowCanvas* canvas = new TracerFlowCanvas(window.contentItem());

    void publish(QList<TraceApp> apps) {
        tracer.computeOverride = [apps](const FlowTracer::Inputs&) {
            return FlowTracer::Computation{apps, {}, 0};
        };
        QSignalSpy published(&tracer, &FlowTracer::published);
        tracer.refresh();
        ASSERT_TRUE(published.wait(5000));
    }

    void SetUp() override {
        canvas->setSize(QSizeF(1100, 700));
        canvas->setTracer(&tracer);
        window.resize(1100, 700);
        window.show();
    }

    int paintsOver(int ms) {
        QTest::qWait(200); // the frame of the last change
        const int before = canvas->frameCount();
        QTest::qWait(ms);
        return canvas->frameCount() - before;
    }
};

TEST_F(FlowCanvasItem, NoFramesWhileIdleInMemoryModeOrWithMotionReduced) {
    publish({app("idle", 0.2, 1 << 30)});
    EXPECT_FALSE(canvas->animating());
    EXPECT_EQ(paintsOver(5000), 0);

    publish({app("busy", 40)});
    EXPECT_TRUE(canvas->animating());
    EXPECT_GT(paintsOver(500), 3);
    window.hide();
    EXPECT_FALSE(canvas->animating());
    window.show();
    EXPECT_TRUE(canvas->animating());

    canvas->setMode(QStringLiteral("Memory"));
    EXPECT_FALSE(canvas->animating());
    EXPECT_EQ(paintsOver(1500), 0);

    canvas->setMode(QStringLiteral("CPU"));
    canvas->setStill(true);
    EXPECT_FALSE(canvas->animating());
    EXPECT_EQ(paintsOver(5000), 0);
    EXPECT_EQ(canvas->frame().clock, 0);
    EXPECT_TRUE(canvas->shownDots().isEmpty()); // still dots are painted with the ribbons
}

// Moving dots are nodes of their own, placed where the painted frame would draw them and inside the
// canvas; between tracer passes a frame moves them and paints nothing else.
TEST_F(FlowCanvasItem, MovingDotsSitOnTheirRibbonsInsideTheCanvas) {
    publish({app("busy", 40, 1 << 28, 400'000, 0, 90'000), app("other", 3)});
    ASSERT_TRUE(canvas->animating());
    QTest::qWait(300);
    const QList<cv::Dot> first = canvas->shownDots();
    ASSERT_FALSE(first.isEmpty());
    const QRectF inside(QPointF(0, 0), canvas->size());
    for (const cv::Dot& d : first) EXPECT_TRUE(inside.contains(d.centre));
    QTest::qWait(300);
    const QList<cv::Dot> later = canvas->shownDots();
    ASSERT_EQ(later.size(), first.size());
    EXPECT_NE(later, first);
    cv::Frame f = canvas->frame();
    EXPECT_EQ(cv::dots(f, canvas->palette(), canvas->size()).size(), later.size());
}

// A dot runs along its ribbon at its speed in full passes a second: 0.18 at the lowest intensity, 0.9 at
// the highest, and backwards on a ribbon whose app sends more than it receives. The clock is the test's,
// the dots the ones the canvas placed on its last frame.
TEST_F(FlowCanvasItem, DotsRideTheirRibbonsAtTheirSpeed) {
    double now = 5000;
    canvas->clock = [&now] { return now; };
    const struct {
        const char* mode;
        TraceApp app;
        double passesPerSecond; // negative: from the app to the resource
    } cases[] = {
        {"CPU", app("cruncher", 400), 0.9},
        {"Disk I/O", app("reader", 0.6, 0, 50'000), 0.18}, // flowing by its CPU, disk intensity 0
        {"Network", app("sender", 0, 0, 0, 0, 1000, 100'000'000), -0.9},
    };
    // Where on the curve a centre lies, to a ten-thousandth of a pass.
    const auto parameterOf = [](const cv::Ribbon& curve, QPointF centre) {
        double best = 0, bestDistance = std::numeric_limits<double>::infinity();
        for (int i = 0; i <= 10'000; ++i) {
            const double d = QLineF(curve.at(i / 10'000.0), centre).length();
            if (d < bestDistance) {
                bestDistance = d;
                best = i / 10'000.0;
            }
        }
        return best;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        canvas->setMode(QString::fromLatin1(c.mode));
        publish({c.app});
        ASSERT_TRUE(canvas->animating());
        ASSERT_EQ(canvas->tracks().size(), 1);
        const cv::Ribbon curve = canvas->tracks()[0].curve;
        double at[2];
        for (double& p : at) {
            now += 0.1;
            const int frames = canvas->frameCount();
            ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->frameCount() > frames; }, 2000));
            QTest::qWait(2 * cv::kFrameIntervalMs); // a frame placed at the new time
            ASSERT_FALSE(canvas->shownDots().isEmpty());
            p = parameterOf(curve, canvas->shownDots()[0].centre);
        }
        EXPECT_NEAR((at[1] - at[0]) / 0.1, c.passesPerSecond, 0.01);
    }
}

// The window shows the frame drawn in one go: ribbons below the dots, both columns of boxes above them in
// their places, and each dot where it is drawn (away from the dots a step or two of blending apart).
TEST_F(FlowCanvasItem, TheLayeredPictureIsTheFrame) {
    canvas->clock = [] { return 1234.5; };
    canvas->setSelectedID(QStringLiteral("other"));
    publish({app("busy", 40, 1 << 28, 400'000, 0, 90'000), app("other", 3), app("third", 12, 1 << 27)});
    ASSERT_TRUE(canvas->animating());
    QTest::qWait(300);
    const QImage shown = window.grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(shown.size(), QSize(1100, 700));
    QImage drawn(shown.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(window.color());
    {
        QPainter p(&drawn);
        cv::drawFlows(p, canvas->frame(), canvas->palette(), canvas->size());
    }
    const QList<cv::Dot> dots = canvas->shownDots();
    ASSERT_FALSE(dots.isEmpty());
    const auto nearDot = [&](QPoint at) {
        for (const cv::Dot& d : dots)
            if (QLineF(d.centre, QPointF(at) + QPointF(0.5, 0.5)).length() < d.radius + 2) return true;
        return false;
    };
    const auto close = [&](QPoint at) {
        const QRgb a = shown.pixel(at), b = drawn.pixel(at);
        return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
               std::abs(qBlue(a) - qBlue(b)) <= 3;
    };
    int off = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) off += !close(QPoint(x, y)) && !nearDot(QPoint(x, y));
    EXPECT_EQ(off, 0);
    for (const cv::Dot& d : dots) EXPECT_TRUE(close(d.centre.toPoint())) << d.centre.x() << "," << d.centre.y();
}

TEST_F(FlowCanvasItem, TapsOfferTheNewSelection) {
    publish({app("one", 40)});
    QSignalSpy requested(canvas, &TracerFlowCanvas::selectionRequested);
    const cv::Layout l = cv::layout(traceModeResources(TraceMode::all), 1, canvas->size());
    canvas->handleTap(QPointF(l.apps[0].right() + 3, l.apps[0].top()));
    canvas->setSelectedID(QStringLiteral("one"));
    canvas->handleTap(l.apps[0].center());
    canvas->setSelectedID(QStringLiteral("one"));
    canvas->handleTap(l.resources[1].second.center());
    ASSERT_EQ(requested.count(), 3);
    EXPECT_EQ(requested[0][0].toString(), "one");
    EXPECT_EQ(requested[1][0].toString(), QString());
    EXPECT_EQ(requested[2][0].toString(), QString());
}
