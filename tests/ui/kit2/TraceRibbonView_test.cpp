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
