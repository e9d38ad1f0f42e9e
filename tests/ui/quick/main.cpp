// Qt Quick Test runner for the kit's views, drawn offscreen, with the kit installed on the engine and a
// small settings helper so tests can switch "reduceAppMotion" and "uiDensity".
#include "core/UserDefaults.h"
#include "ui/KitSetup.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QTemporaryDir>
#include <QtQuickTest>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(Kestrova_UIPlugin)

class TestSettings : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void set(const QString& key, const QVariant& value) {
        kestrova::core::UserDefaults::standard().setValue(key, value);
    }
    Q_INVOKABLE void remove(const QString& key) { kestrova::core::UserDefaults::standard().remove(key); }
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        kestrova::ui::installKit(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("TestSettings"), &settings_);
    }

private:
    TestSettings settings_;
};

int main(int argc, char** argv) {
    QTemporaryDir root; // the settings store and every other file stay out of the real home
    if (!root.isValid()) return 2;
    ::setenv("XDG_CONFIG_HOME", qPrintable(root.path() + QStringLiteral("/config")), 1);
    ::setenv("XDG_DATA_HOME", qPrintable(root.path() + QStringLiteral("/data")), 1);
    ::setenv("XDG_CACHE_HOME", qPrintable(root.path() + QStringLiteral("/cache")), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "kit_quick", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "main.moc"
