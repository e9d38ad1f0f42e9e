/*
 * These tests cover how stored text becomes a density, which metrics each density yields, and how
 * the objects QML uses follow the stored setting and the window around them. Text goes through
 * densityFromSetting or DensityQml's parse, and the resulting density picks the metrics. The
 * setting test writes to the shared UserDefaults store, so it removes its key at both ends.
 * DensityScope is tested on items in real QML windows, one with a density property and one
 * without.
 */
#include "ui/UIDensity.h"

#include "core/UserDefaults.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

using namespace kestrova::ui;

TEST(UIDensity, StoredSettingMeaning) {
    // Absent and unrecognised are separate cases: nullopt gives comfortable, while text that
    // matches no raw value gives cozy.
    EXPECT_EQ(densityFromSetting(std::nullopt), UIDensity::comfortable);
    EXPECT_EQ(densityFromSetting(QStringLiteral("bogus")), UIDensity::cozy);
    EXPECT_EQ(densityFromSetting(QStringLiteral("")), UIDensity::cozy);
    EXPECT_EQ(densityFromSetting(QStringLiteral("Compact")), UIDensity::cozy); // raw values are exact
    for (UIDensity d : kAllDensities) EXPECT_EQ(densityFromSetting(rawValue(d)), d);
    // What the views hand over: only text is a stored density, anything else reads as none.
    const DensityQml qml;
    EXPECT_EQ(qml.parse(QStringLiteral("compact")), int(UIDensity::compact));
    for (const QVariant& other : {QVariant(true), QVariant(2), QVariant(0.5), QVariant()})
        EXPECT_EQ(qml.parse(other), int(UIDensity::comfortable)) << other.typeName();
}

TEST(UIDensity, MetricsHaveThreeStepsOnlyForPaddingAndContentSpacing) {
    const auto compact = densityMetrics(UIDensity::compact);
    const auto cozy = densityMetrics(UIDensity::cozy);
    const auto comfortable = densityMetrics(UIDensity::comfortable);
    EXPECT_EQ(std::tuple(compact.cardPadding, cozy.cardPadding, comfortable.cardPadding), std::tuple(10, 14, 18));
    EXPECT_EQ(std::tuple(compact.sectionContentSpacing, cozy.sectionContentSpacing,
                         comfortable.sectionContentSpacing), std::tuple(8, 10, 12));
    EXPECT_EQ(std::tuple(compact.tileGaugeDiameter, compact.tileGaugeRing, compact.tileSparklineHeight),
              std::tuple(48, 4, 16));
    EXPECT_TRUE(compact.tileValueIsTitle2);
    // Everything else is shared by cozy and comfortable.
    auto shared = [](DensityMetrics m) {
        // Zeroing the two fields that may differ lets one map comparison cover the rest, including
        // fields later added to toVariantMap. The lambda works on its own copy.
        m.cardPadding = 0;
        m.sectionContentSpacing = 0;
        return toVariantMap(m);
    };
    EXPECT_EQ(shared(cozy), shared(comfortable));
}

TEST(UIDensity, SettingFollowsTheStore) {
    auto& store = kestrova::core::UserDefaults::standard();
    store.remove(QStringLiteral("uiDensity"));
    DensityQml density;
    EXPECT_EQ(density.setting(), int(UIDensity::comfortable));
    // The spy starts after the first read, so it counts just the two writes below: comfortable to
    // compact, then compact to cozy, since "roomy" matches no raw value.
    QSignalSpy spy(&density, &DensityQml::settingChanged);
    store.setValue(QStringLiteral("uiDensity"), QStringLiteral("compact"));
    EXPECT_EQ(density.setting(), int(UIDensity::compact));
    store.setValue(QStringLiteral("uiDensity"), QStringLiteral("roomy"));
    EXPECT_EQ(density.setting(), int(UIDensity::cozy));
    EXPECT_EQ(spy.count(), 2);
    // Comes after the count is checked, because removing the key changes the setting once more.
    store.remove(QStringLiteral("uiDensity"));
}

TEST(DensityScope, ReadsTheWindowsDensityOrComfortable) {
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Window
        Item {
            property Window plain: Window { Item { objectName: "plainItem" } }
            property Window injected: Window { property int density: 0; Item { objectName: "injectedItem" } }
        })", QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* plainWindow = root->property("plain").value<QQuickWindow*>();
    auto* injectedWindow = root->property("injected").value<QQuickWindow*>();
    auto* plainItem = plainWindow->findChild<QQuickItem*>(QStringLiteral("plainItem"));
    auto* injectedItem = injectedWindow->findChild<QQuickItem*>(QStringLiteral("injectedItem"));
    ASSERT_TRUE(plainItem && injectedItem);

    DensityScope plain(plainItem), injected(injectedItem);
    EXPECT_EQ(plain.density(), int(UIDensity::comfortable));
    EXPECT_EQ(injected.density(), int(UIDensity::compact));

    QSignalSpy spy(&injected, &DensityScope::densityChanged);
    // The window's property holds the density as a plain int: 0 read as compact above, and 1 is
    // cozy. The write has to reach the scope as one signal.
    injectedWindow->setProperty("density", 1);
    EXPECT_EQ(injected.density(), int(UIDensity::cozy));
    EXPECT_EQ(spy.count(), 1);

    // setParentItem changes the visual parent but not the QObject parent, so the scope has to
    // follow the item's window rather than its owner.
    injectedItem->setParentItem(plainWindow->contentItem()); // moved under a window with no injector
    EXPECT_EQ(injected.density(), int(UIDensity::comfortable));
}
