// Qt Quick Test runner for the reactor gauge, drawn offscreen on the software backend, with a helper
// that makes fuse phases and switches settings in a temporary home.
#include "benchmark_views/BenchFuse.h"
#include "core/UserDefaults.h"
#include "ui/KitSetup.h"

#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QTemporaryDir>
#include <QtQuickTest>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(Kestrova_UIPlugin)
Q_IMPORT_QML_PLUGIN(Kestrova_BenchmarkViewsPlugin)

using kestrova::benchmark_views::BenchFusePhase;

class ReactorFixture : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE kestrova::benchmark_views::BenchFusePhase burning(int left, int total) const {
        return BenchFusePhase::burning(left, total);
    }
    Q_INVOKABLE kestrova::benchmark_views::BenchFusePhase igniting() const {
        return BenchFusePhase::igniting();
    }
    Q_INVOKABLE kestrova::benchmark_views::BenchFusePhase idle() const { return BenchFusePhase::idle(); }
    Q_INVOKABLE void setSetting(const QString& key, const QVariant& value) {
        kestrova::core::UserDefaults::standard().setValue(key, value);
    }
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        kestrova::ui::installKit(*engine);
        qmlRegisterSingletonInstance("ReactorTest", 1, 0, "ReactorFixture", &fixture_);
    }

private:
    ReactorFixture fixture_;
};

int main(int argc, char** argv) {
    QTemporaryDir root; // the settings store stays out of the real home
    if (!root.isValid()) return 2;
    ::setenv("XDG_CONFIG_HOME", qPrintable(root.path() + QStringLiteral("/config")), 1);
    ::setenv("XDG_DATA_HOME", qPrintable(root.path() + QStringLiteral("/data")), 1);
    ::setenv("XDG_CACHE_HOME", qPrintable(root.path() + QStringLiteral("/cache")), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_QUICK_BACKEND", "software", 1); // exact pixels for the solid fills
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "benchmark_reactor_quick", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "main.moc"
