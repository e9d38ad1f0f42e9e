#include "QtPrinters.h"
#include "core/UserDefaults.h"
#include "ui/KitSetup.h"
#include "ui/Motion.h"
#include "ui/TraceRibbonModel.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>
#include <memory>

namespace {

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The ribbon as a view builds it: bindings, the morph animations and the stillness flag together.
struct RibbonView {
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    kestrova::ui::TraceRibbonModel* model = nullptr;

    explicit RibbonView(const QByteArray& values) {
        kestrova::ui::installKit(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Kestrova.UI\n"
                          "TraceRibbon { width: 101; height: 50; ceiling: 100; values: " + values + " }",
                          QUrl());
        root.reset(component.create());
        EXPECT_TRUE(root) << component.errorString().toStdString();
        if (root) model = root->findChild<kestrova::ui::TraceRibbonModel*>();
        EXPECT_TRUE(model);
    }
};

} // namespace

// With motion reduced the first shape, and every later one, is drawn at its value at once, and stays there.
TEST(TraceRibbonView, StillRibbonDrawsTheValuesAtOnce) {
    auto& defaults = kestrova::core::UserDefaults::standard();
    defaults.setValue(QStringLiteral("reduceAppMotion"), true);
    ASSERT_TRUE(kestrova::ui::StillnessReader::instance().still());

    RibbonView view("[20, 20, 20]");
    ASSERT_TRUE(view.model);
    EXPECT_DOUBLE_EQ(view.model->markerY(), 40);
    settle(120);  // a morph left running would be part-way now
    EXPECT_DOUBLE_EQ(view.model->morph(), 1);
    EXPECT_DOUBLE_EQ(view.model->markerY(), 40);

    view.root->setProperty("values", QVariantList{20, 20, 20, 60});
    settle(120);
    EXPECT_DOUBLE_EQ(view.model->markerY(), 20);

    defaults.setValue(QStringLiteral("reduceAppMotion"), false);
}

// With motion the curve on screen follows the morph frame by frame and ends on the new values, while the
// guides stand where the ceiling puts them.
TEST(TraceRibbonView, MovingRibbonRedrawsTheCurveEachFrame) {
    auto& defaults = kestrova::core::UserDefaults::standard();
    defaults.setValue(QStringLiteral("reduceAppMotion"), false);
    ASSERT_FALSE(kestrova::ui::StillnessReader::instance().still());

    RibbonView view("[20, 20, 20]");
    ASSERT_TRUE(view.model);
    view.root->setProperty("guides", QVariantList{QVariantMap{{"value", 50}, {"tint", "red"}}});
    settle(900);
    QObject* curve = nullptr;
    for (auto* svg : view.root->findChildren<QObject*>())
        if (svg->inherits("QQuickPathSvg") && svg->property("path").toString() == view.model->curvePath()) curve = svg;
    ASSERT_TRUE(curve) << "a shape draws the model's curve";

    const QString before = curve->property("path").toString();
    view.root->setProperty("values", QVariantList{20, 20, 20, 80});
    settle(150);
    const QString during = curve->property("path").toString();
    EXPECT_GT(view.model->morph(), 0);
    EXPECT_LT(view.model->morph(), 1);
    EXPECT_NE(during, before);
    EXPECT_EQ(during, view.model->curvePath()) << "the shape follows each frame";
    settle(900);
    EXPECT_DOUBLE_EQ(view.model->morph(), 1);
    EXPECT_EQ(curve->property("path").toString(), view.model->curvePath());
    EXPECT_DOUBLE_EQ(view.model->markerY(), 10);

    auto* guides = view.root->findChild<QQuickItem*>(QStringLiteral("guides"));
    ASSERT_TRUE(guides);
    EXPECT_EQ(guides->property("guideYs").value<QList<double>>(), (QList<double>{25}));
    EXPECT_EQ(guides->property("guideColors").toList().size(), 1);
}
