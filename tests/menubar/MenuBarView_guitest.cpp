// The tray popover's view offscreen over the real memory cleaner: what the cleaner reports shows over the
// popover.
#include "app/QmlPlugins.h" // generated: every QML module of src/
#include "core/UserDefaults.h"
#include "overview/MemoryCleaner.h"
#include "ui/KitSetup.h"
#include "QtPrinters.h"

#include "../overview/FakeCleanerPlatform.h"
#include "ViewProbe.h"

#include <QLocale>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::settle;
using kestrova::test::shown;

// A boost that frees memory puts its chip at the top of the popover; what the cleaner held when the
// popover was built is no news, and a boost that frees nothing reports nothing.
TEST(MenuBarView, ANewCleanerResultShowsItsChipAtTheTop) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    core::UserDefaults::standard().setValue("reduceAppMotion", true);
    auto platform = std::make_shared<test::FakeCleanerPlatform>();
    overview::MemoryCleaner cleaner(platform);
    const auto boost = [&](quint64 before, quint64 after) {
        {
            std::lock_guard lock(platform->mutex);
            platform->freeCalls = 0;
            platform->freeSequence = {before, after};
        }
        cleaner.boost();
        const bool done =
            test::waitFor([&] { return cleaner.phaseKind() == overview::MemoryCleaner::PhaseKind::done; });
        platform->advance(30); // back to idle
        return done;
    };
    ASSERT_TRUE(boost(1 * test::GiB, 2 * test::GiB)) << "an earlier run, before the popover exists";
    {
        QQuickView window;
        ui::installKit(*window.engine());
        QStringList warnings;
        QObject::connect(window.engine(), &QQmlEngine::warnings, [&warnings](const QList<QQmlError>& list) {
            for (const auto& e : list)
                warnings.append(e.toString());
        });
        window.setInitialProperties(
            {{"accepted", true}, {"cleaner", QVariant::fromValue<QObject*>(&cleaner)}});
        window.setSource(QUrl(QStringLiteral("qrc:/Kestrova/Menubar/MenuBarView.qml")));
        for (const auto& e : window.errors())
            warnings.append(e.toString());
        ASSERT_EQ(window.status(), QQuickView::Ready) << warnings.join('\n').toStdString();
        window.show();
        settle(50);
        QQuickItem* root = window.rootObject();
        ASSERT_GT(root->height(), 200);
        EXPECT_TRUE(shown(root, "countingText").isEmpty()) << "the earlier run is not news";

        ASSERT_TRUE(boost(test::GiB, test::GiB));
        settle(20);
        EXPECT_TRUE(shown(root, "countingText").isEmpty()) << "nothing freed, nothing reported";

        ASSERT_TRUE(boost(1'000'000'000, 2'500'000'000));
        settle(20);
        const QList<QQuickItem*> chip = shown(root, "countingText");
        ASSERT_EQ(chip.size(), 1);
        EXPECT_EQ(chip.first()->property("text").toString(), "1.50 GB");
        // The chip's own box: the one item the overlay's host holds.
        QQuickItem* slot = chip.first();
        while (slot->parentItem() && slot->parentItem()->parentItem() &&
               slot->parentItem()->parentItem()->objectName() != "cleanerResult")
            slot = slot->parentItem();
        const QRectF box = slot->mapRectToItem(root, slot->boundingRect());
        EXPECT_LT(box.top(), 30) << "at the top of the popover";
        EXPECT_NEAR(box.center().x(), root->width() / 2, 1) << "centred across it";
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
    core::UserDefaults::standard().remove("reduceAppMotion");
}
