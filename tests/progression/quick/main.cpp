// Qt Quick Test runner for the progression views, drawn offscreen, over a real progression engine whose
// record lives in a temporary home, with a helper that pays XP, raises celebrations and switches settings.
#include "app/QmlPlugins.h" // generated: every QML module of src/
#include "core/UserDefaults.h"
#include "progression/RigProgress.h"
#include "ui/KitSetup.h"

#include <QDir>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>
#include <cstdlib>

using kestrova::progression::RigProgress;

class RigFixture : public QObject {
    Q_OBJECT
public:
    explicit RigFixture(QString root) : root_(std::move(root)) {}
    // A fresh engine each time, so tests do not see each other's awards.
    Q_INVOKABLE RigProgress* freshRig() {
        auto* rig = new RigProgress(root_ + QStringLiteral("/rig-") + QString::number(++count_) + QStringLiteral(".json"), this);
        rig->setSaveDelay(std::chrono::hours(1)); // nothing the tests do needs the file
        return rig;
    }
    Q_INVOKABLE void award(RigProgress* rig, int amount) { rig->award(amount); }
    // `count` celebrations at once (each a new level), newest first as the engine keeps them.
    Q_INVOKABLE void celebrate(RigProgress* rig, int count) {
        for (int i = 0; i < count; ++i) {
            const qint64 toNext = rig->levelSpan() - rig->levelInto();
            rig->award(toNext);
        }
    }
    Q_INVOKABLE void recordStorageScan(RigProgress* rig) { rig->recordScan(kestrova::progression::RigScanKind::storage); }
    Q_INVOKABLE void setSetting(const QString& key, const QVariant& value) {
        kestrova::core::UserDefaults::standard().setValue(key, value);
    }

private:
    QString root_;
    int count_ = 0;
};

class Setup : public QObject {
    Q_OBJECT
public:
    explicit Setup(const QString& root) : fixture_(root) {}
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        kestrova::ui::installKit(*engine);
        qmlRegisterSingletonInstance("RigTest", 1, 0, "RigFixture", &fixture_);
    }

private:
    RigFixture fixture_;
};

int main(int argc, char** argv) {
    QTemporaryDir root; // the settings store and the records stay out of the real home
    if (!root.isValid()) return 2;
    ::setenv("XDG_CONFIG_HOME", qPrintable(root.path() + QStringLiteral("/config")), 1);
    ::setenv("XDG_DATA_HOME", qPrintable(root.path() + QStringLiteral("/data")), 1);
    ::setenv("XDG_CACHE_HOME", qPrintable(root.path() + QStringLiteral("/cache")), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_QUICK_BACKEND", "software", 1); // exact pixels for the solid fills
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup(root.path());
    return quick_test_main_with_setup(argc, argv, "progression_quick", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "main.moc"
