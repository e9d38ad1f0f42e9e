#include "core/Tint.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>

using kestrova::core::Tint;
using kestrova::ui::Theme;

namespace {

// Restores the theme's scheme after a test that picks one.
struct SchemeGuard {
    bool dark = Theme::instance().dark();
    ~SchemeGuard() { Theme::instance().setDark(dark); }
};

} // namespace

// Every tint is the theme colour of its own name (a resource tint is the theme's "<name>Tint"), in both
// schemes, so a model that picks a tint shows what the name showed.
TEST(ThemeTint, EachTintIsTheThemeColourOfItsName) {
    SchemeGuard guard;
    Theme& theme = Theme::instance();
    const QMetaEnum tints = QMetaEnum::fromType<Tint>();
    const QMetaObject* meta = theme.metaObject();
    for (bool dark : {false, true}) {
        theme.setDark(dark);
        for (int i = 0; i < tints.keyCount(); ++i) {
            const auto tint = static_cast<Tint>(tints.value(i));
            const QByteArray key = tints.key(i);
            if (tint == Tint::none) {
                EXPECT_EQ(theme.tint(tint).alpha(), 0);
                continue;
            }
            int index = meta->indexOfProperty(key.constData());
            if (index < 0) index = meta->indexOfProperty((key + "Tint").constData());
            ASSERT_GE(index, 0) << key.constData() << " has no theme colour";
            EXPECT_EQ(theme.tint(tint), meta->property(index).read(&theme).value<QColor>())
                << key.constData() << (dark ? " dark" : " light");
        }
    }
}

// A tint handed to a view inside a map, as the models' rows carry it, resolves in QML.
TEST(ThemeTint, ATintInARowResolvesInQml) {
    QQmlEngine engine;
    engine.addImportPath("qrc:/");
    engine.rootContext()->setContextProperty(
        "row", QVariantMap{{"tint", QVariant::fromValue(Tint::orange)}, {"none", QVariant::fromValue(Tint::none)}});
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Kestrova.UI
        QtObject {
            property color picked: Theme.tint(row.tint)
            property color nothing: Theme.tint(row.none)
        }
    )", QUrl("qrc:/ThemeTintProbe.qml"));
    std::unique_ptr<QObject> probe(component.create());
    ASSERT_TRUE(probe) << component.errorString().toStdString();
    EXPECT_EQ(probe->property("picked").value<QColor>(), Theme::instance().tint(Tint::orange));
    EXPECT_EQ(probe->property("nothing").value<QColor>().alpha(), 0);
}
