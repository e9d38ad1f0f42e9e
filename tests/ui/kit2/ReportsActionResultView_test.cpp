/*
 * Drives the ReportsActionResult QML type through a property binding and watches its presenter and
 * the text on screen. The outcome present at creation must stay silent, a later one must show its
 * final text at once, and the chip must be gone once the fake clock has moved past its stay. Time
 * advances by hand, so the test doesn't wait for the real stay.
 */
#include "FakeDelayScheduler.h"
#include "QtPrinters.h"
#include "core/UserDefaults.h"
#include "ui/ActionResultPresenter.h"
#include "ui/KitSetup.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <memory>

using namespace kestrova::ui;

namespace {

// Gives an empty string both when the text item doesn't exist and when it has no text, so callers
// can check for a removed chip without a null test.
QString shownText(QObject* root) {
    auto* text = root->findChild<QObject*>(QStringLiteral("countingText"));
    return text ? text->property("text").toString() : QString();
}

// Objects released with deleteLater go only when their DeferredDelete event is delivered. No event
// loop runs in this test, so the events are sent here, for all receivers.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

// The view path: what the service held when the view was made is not news; with motion reduced the chip
// shows its final value at once and still goes away after its stay.
TEST(ReportsActionResultView, ShowsOnlyLaterOutcomesAtOnceWhenStill) {
    // Declared outside the inner block, so it outlives the engine and the view.
    FakeSchedulerScope clock;
    kestrova::core::UserDefaults::standard().setValue("reduceAppMotion", true);
    {
        QQmlEngine engine;
        installKit(engine);
        QQmlComponent component(&engine);
        // The reporter is bound to the root's last property, which already holds the "Old" outcome
        // when the view is created. Writing that property later acts as the arrival of a new
        // outcome.
        component.setData(R"(
            import QtQuick
            import Kestrova.UI
            Item {
                width: 300; height: 200
                property var last: KitValues.countingOutcome("resolve", "Old", 5, "items", 0)
                ReportsActionResult { id: reporter; anchors.fill: parent; reported: parent.last }
                property var presenter: reporter.presenter
            })", QUrl());
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* presenter = root->property("presenter").value<ActionResultPresenter*>();
        ASSERT_TRUE(presenter);
        EXPECT_FALSE(presenter->chipVisible());
        EXPECT_TRUE(shownText(root.get()).isEmpty());

        root->setProperty("last", QVariant::fromValue(ActionOutcome::make(
                                      ActionTier::resolve, "Scan complete", ActionValue::makeCounting(12, "items", 0))));
        // Checked with no event loop turn since the write: the chip and its final count must come
        // from the property change itself.
        EXPECT_TRUE(presenter->chipVisible());
        EXPECT_EQ(shownText(root.get()), "12 items");

        clock.clock->advance(2.4);
        flushDeletes();
        EXPECT_FALSE(presenter->chipVisible());
        EXPECT_TRUE(shownText(root.get()).isEmpty());
    }
    // The defaults store is shared by the process, so the key is removed once the view is gone.
    kestrova::core::UserDefaults::standard().remove("reduceAppMotion");
}
