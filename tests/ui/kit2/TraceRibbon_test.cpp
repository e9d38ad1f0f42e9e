#include "QtPrinters.h"
#include "ui/AnimatableVector.h"
#include "ui/TraceRibbonModel.h"
#include "ui/TraceShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrova::ui;

TEST(AnimatableVector, ArithmeticOverTheLongerOperand) {
    using V = AnimatableVector;
    EXPECT_EQ((V{{1, 2}} + V{{10}}).values, (QList<double>{11, 2}));
    EXPECT_EQ((V{{1}} - V{{1, 5}}).values, (QList<double>{0, -5}));
    EXPECT_EQ((V{{2, 4}} * 0.5).values, (QList<double>{1, 2}));
    EXPECT_DOUBLE_EQ((V{{3, 4}}).magnitudeSquared(), 25);
    EXPECT_EQ((V::zero() + V{{7, 8}}), (V{{7, 8}}));
    V inPlace{{1}};
    inPlace += V{{1, 1, 1}};
    EXPECT_EQ(inPlace.values, (QList<double>{2, 1, 1}));
}

TEST(TraceShape, PointsAndEmptyCases) {
    const QRectF r(0, 0, 100, 50);
    const double nan = std::nan("");
    EXPECT_EQ(tracePoints({20, 150, -3, nan, 0}, 100, r),
              (QList<QPointF>{{0, 40}, {25, 0}, {50, 50}, {75, 50}, {100, 50}}));
    EXPECT_TRUE(tracePath({10}, 100, false, r).isEmpty());
    EXPECT_TRUE(tracePath({10, 20}, 0, false, r).isEmpty());
    const auto area = tracePath({0, 100}, 100, true, r);
    EXPECT_EQ(area.svg(), "M 0.00 50.00 C 50.00 50.00 50.00 0.00 100.00 0.00 L 100.00 50.00 L 0.00 50.00 Z");
}

TEST(TraceRibbon, EffectiveCeiling) {
    TraceRibbonModel ribbon;
    EXPECT_DOUBLE_EQ(ribbon.effectiveCeiling(), 1);  // empty
    ribbon.setValues({20, 40});
    EXPECT_DOUBLE_EQ(ribbon.effectiveCeiling(), 40);
    ribbon.setValues({0.2, 0.7});
    EXPECT_DOUBLE_EQ(ribbon.effectiveCeiling(), 1);
    ribbon.setCeiling(0);
    EXPECT_DOUBLE_EQ(ribbon.effectiveCeiling(), 1);  // 0 is as good as none
    ribbon.setCeiling(100);
    EXPECT_DOUBLE_EQ(ribbon.effectiveCeiling(), 100);
}

TEST(TraceRibbon, SpokenValue) {
    TraceRibbonModel ribbon;
    ribbon.setPlaceholder("Collecting");
    ribbon.setValues({42});
    EXPECT_EQ(ribbon.accessibleValue(), "Collecting");
    EXPECT_TRUE(ribbon.placeholderShown());
    EXPECT_FALSE(ribbon.showMarker());
    EXPECT_TRUE(ribbon.curvePath().isEmpty());

    ribbon.setValues({10, 10, 10, 30});
    EXPECT_EQ(ribbon.accessibleValue(), "rising") << "no given ceiling: the word alone";
    ribbon.setCeiling(100);
    ribbon.setValues({10, 10, 10, 42});
    EXPECT_EQ(ribbon.accessibleValue(), "42.0%, rising");
    ribbon.setValues({30, 30, 28});
    EXPECT_EQ(ribbon.accessibleValue(), "28.0%, steady");
    ribbon.setValues({90, 150});
    EXPECT_EQ(ribbon.accessibleValue(), "100.0%, rising");
    ribbon.setValues({20, std::numeric_limits<double>::infinity()});
    EXPECT_EQ(ribbon.accessibleValue(), "steady");
    EXPECT_EQ(ribbon.accessibleName(), "Trend");
}

TEST(TraceRibbon, GrowingSeriesMorphsTheNewPointUpFromTheFloor) {
    TraceRibbonModel ribbon;
    ribbon.setCeiling(100);
    ribbon.setWidth(101);
    ribbon.setHeight(50);
    ribbon.setValues({50, 50});
    ribbon.setMorph(1);
    int started = 0;
    QObject::connect(&ribbon, &TraceRibbonModel::morphStarted, [&] { ++started; });

    ribbon.setValues({50, 50, 100});
    EXPECT_EQ(started, 1);
    EXPECT_DOUBLE_EQ(ribbon.morph(), 0);
    EXPECT_EQ(ribbon.displayedValues().values, (QList<double>{50, 50, 0}));
    EXPECT_DOUBLE_EQ(ribbon.markerY(), 50);   // the newest point starts on the floor
    EXPECT_DOUBLE_EQ(ribbon.markerX(), 100);
    // A morph frame changes only the shape: views re-read the paths, not the texts and the guides.
    int changed = 0, reshaped = 0;
    QObject::connect(&ribbon, &TraceRibbonModel::changed, [&] { ++changed; });
    QObject::connect(&ribbon, &TraceRibbonModel::shapeChanged, [&] { ++reshaped; });
    ribbon.setMorph(0.5);
    EXPECT_EQ(ribbon.displayedValues().values, (QList<double>{50, 50, 50}));
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(reshaped, 1);
    ribbon.setWidth(121);
    EXPECT_EQ(changed, 1) << "a new size changes everything";
    EXPECT_EQ(reshaped, 2);
    ribbon.setWidth(101);
    ribbon.setMorph(1);
    EXPECT_DOUBLE_EQ(ribbon.markerY(), 0);

    // Without motion the new shape is there at once.
    ribbon.setStill(true);
    ribbon.setValues({10, 20, 30});
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ribbon.displayedValues().values, (QList<double>{10, 20, 30}));
}

// An ease spends its last frames moving the shape by less than a pixel: what is drawn moves only in
// steps of half a pixel of the farthest point's travel, and the last such step lands on the destination.
TEST(TraceRibbon, MorphFramesMoveInHalfPixels) {
    TraceRibbonModel ribbon;
    ribbon.setCeiling(100);
    ribbon.setWidth(100);
    ribbon.setHeight(50);  // half a pixel is one unit of the values
    ribbon.setValues({0, 0});
    ribbon.setMorph(1);
    int reshaped = 0;
    QObject::connect(&ribbon, &TraceRibbonModel::shapeChanged, [&] { ++reshaped; });

    ribbon.setValues({0, 10});  // the newest point travels 5 px
    reshaped = 0;
    struct Frame {
        double progress;
        bool redrawn;
        double newest;  // as drawn
    };
    const Frame frames[] = {
        {0.05, false, 0},   // a quarter of a pixel
        {0.12, true, 1.2},  // past half a pixel
        {0.15, false, 1.2}, // 0.15 px further
        {0.5, true, 5},
        {0.92, true, 10},   // 0.4 px short of the end: the destination
        {0.97, false, 10},
        {1, false, 10},
    };
    for (const auto& f : frames) {
        const int before = reshaped;
        ribbon.setMorph(f.progress);
        EXPECT_DOUBLE_EQ(ribbon.morph(), f.progress);
        EXPECT_EQ(reshaped - before, f.redrawn ? 1 : 0) << "at " << f.progress;
        EXPECT_NEAR(ribbon.displayedValues().values.last(), f.newest, 1e-9) << "at " << f.progress;
    }

    // A change too small to see is drawn at its destination on the first frame, and never again.
    ribbon.setValues({0, 10.4});
    reshaped = 0;
    ribbon.setMorph(0.01);
    ribbon.setMorph(0.6);
    ribbon.setMorph(1);
    EXPECT_EQ(reshaped, 1);
    EXPECT_DOUBLE_EQ(ribbon.displayedValues().values.last(), 10.4);
}

TEST(TraceRibbon, BandNeedsTwoValuesAndATint) {
    TraceRibbonModel ribbon;
    ribbon.setValues({1, 2, 3});
    ribbon.setBand({1, 2});
    EXPECT_FALSE(ribbon.showBand());
    ribbon.setBandTinted(true);
    EXPECT_TRUE(ribbon.showBand());
    ribbon.setBand({1});
    EXPECT_FALSE(ribbon.showBand());
}

TEST(TraceRibbon, GuidesShareTheCeiling) {
    TraceRibbonModel ribbon;
    ribbon.setHeight(50);
    ribbon.setCeiling(100);
    ribbon.setGuides({80, 150, -10});
    const auto ys = ribbon.guideYs();
    ASSERT_EQ(ys.size(), 3);
    EXPECT_NEAR(ys[0], 10, 1e-9);
    EXPECT_DOUBLE_EQ(ys[1], 0);  // above the ceiling: the top edge
    EXPECT_DOUBLE_EQ(ys[2], 50);
}
