// Qt Quick Test runner for the storage review sheet, drawn offscreen, with a fixture that lists real
// folders of named items in a home of its own (the names decide the grades) through the real reviewer.
#include "platform/Port.h"
#include "platform/fake/FakeFileManager.h"
#include "platform/fake/FakeTrash.h"
#include "platform/UserIdentity.h"
#include "storage/StorageLedger.h"
#include "storage/StorageReclaimer.h"
#include "ui/KitSetup.h"

#include <QDateTime>
#include "core/CacheItemVerdict.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QTemporaryDir>
#include <QtQuickTest>
#include <cstdlib>
#include <sys/time.h>

Q_IMPORT_QML_PLUGIN(Kestrova_UIPlugin)
Q_IMPORT_QML_PLUGIN(Kestrova_StoragePlugin)

using kestrova::storage::StorageReclaimer;

class ReclaimFixture : public QObject {
    Q_OBJECT
public:
    explicit ReclaimFixture(QString root) : root_(std::move(root)) {}
    // A reviewer that has begun on a new folder holding `names`: a name ending in "/" is a folder with
    // one file. Item i holds (i + 1) × 8 KB, so the list order is the reverse of `names`.
    Q_INVOKABLE StorageReclaimer* review(int locationRank, const QStringList& names) {
        const QString folder = root_ + QStringLiteral("/review-") + QString::number(++count_);
        QDir().mkpath(folder);
        for (qsizetype i = 0; i < names.size(); ++i) {
            QString path = folder + QLatin1Char('/') + names[i];
            if (path.endsWith(QLatin1Char('/'))) {
                QDir().mkpath(path);
                path += QStringLiteral("inner");
            }
            QFile f(path);
            if (f.open(QIODevice::WriteOnly)) f.write(QByteArray((i + 1) * 8192, 'x'));
            f.close();
            // Old enough that no "written in the last few minutes" grade applies.
            const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-2);
            for (const QString& item : {path, QDir::cleanPath(folder + QLatin1Char('/') + names[i])}) {
                const struct timeval times[2] = {{old.toSecsSinceEpoch(), 0}, {old.toSecsSinceEpoch(), 0}};
                ::utimes(QFile::encodeName(item).constData(), times);
            }
        }
        auto* r = new StorageReclaimer(this);
        r->begin({folder, QStringLiteral("Downloads"), kestrova::storage::StorageCategory::userData,
                  static_cast<kestrova::core::ReclaimRank>(locationRank), QStringLiteral("Files you downloaded."),
                  kestrova::storage::ReclaimMethod::trashContents()});
        return r;
    }
    // A ledger whose one snapshot offers a folder of real items to review and two commands to copy.
    Q_INVOKABLE kestrova::storage::StorageLedger* storageLedger() {
        using namespace kestrova::storage;
        const QString folder = root_ + QStringLiteral("/npm-") + QString::number(++count_);
        QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("/package.tgz"));
        if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(8192, 'x'));
        f.close();
        const QString go = root_ + QStringLiteral("/go/pkg/mod"), docker = root_ + QStringLiteral("/.docker");
        auto* ledger = new StorageLedger(
            QList<StorageLocation>{
                {folder, QStringLiteral("npm cache"), StorageCategory::packages, kestrova::core::ReclaimRank::rebuilds,
                 QStringLiteral("Downloaded packages."), ReclaimMethod::trashContents()},
                {go, QStringLiteral("Go module cache"), StorageCategory::packages, kestrova::core::ReclaimRank::rebuilds,
                 QStringLiteral("Downloaded modules."), ReclaimMethod::command(QStringLiteral("go clean -modcache"))},
                {docker, QStringLiteral("Docker"), StorageCategory::packages, kestrova::core::ReclaimRank::holdsState,
                 QStringLiteral("Images and volumes."), ReclaimMethod::command(QStringLiteral("docker system prune"))}},
            this);
        ledger->setSnapshots({{QDateTime::currentDateTimeUtc(), {1000000000000, 400000000000, 400000000000, 0, {}},
                               {{folder, 200000000}, {go, 2000000000}, {docker, 3000000000}}}});
        return ledger;
    }
    Q_INVOKABLE StorageReclaimer* reclaimer() { return new StorageReclaimer(this); }
    Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }
    Q_INVOKABLE QStringList trashed() const { return trash->movedPaths(); }
    Q_INVOKABLE int shownFolders() const { return int(files->shownFolders.size()); }

    std::shared_ptr<kestrova::platform::fake::FakeTrash> trash = std::make_shared<kestrova::platform::fake::FakeTrash>();
    std::shared_ptr<kestrova::platform::fake::FakeFileManager> files =
        std::make_shared<kestrova::platform::fake::FakeFileManager>();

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
        qmlRegisterSingletonInstance("StorageTest", 1, 0, "ReclaimFixture", &fixture_);
    }

public:
    ReclaimFixture fixture_;
};

int main(int argc, char** argv) {
    QTemporaryDir root(QStringLiteral(KESTROVA_SANDBOX_ROOT "/sheet-XXXXXX"));
    QDir().mkpath(QStringLiteral(KESTROVA_SANDBOX_ROOT));
    if (!root.isValid()) return 2;
    ::setenv("XDG_CONFIG_HOME", qPrintable(root.path() + QStringLiteral("/config")), 1);
    ::setenv("XDG_DATA_HOME", qPrintable(root.path() + QStringLiteral("/data")), 1);
    ::setenv("XDG_CACHE_HOME", qPrintable(root.path() + QStringLiteral("/cache")), 1);
    ::setenv("HOME", qPrintable(root.path()), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTEST_SET_MAIN_SOURCE_PATH
    // A checkout under /tmp puts the sandbox inside a temporary root, where every item would grade as
    // scratch space: keep only the roots that do not hold it.
    QStringList roots;
    for (const QString& r : kestrova::core::temporaryRoots())
        if (!(root.path().toLower() + QLatin1Char('/')).startsWith(r)) roots << r;
    kestrova::core::setTemporaryRoots(roots);
    Setup setup(root.path());
    kestrova::platform::ScopedPort<kestrova::platform::Trash> trash(setup.fixture_.trash);
    kestrova::platform::ScopedPort<kestrova::platform::FileManager> files(setup.fixture_.files);
    // The guard refuses the superuser; the runner may be root.
    kestrova::platform::ScopedPort<kestrova::platform::UserIdentity> user(
        std::make_shared<kestrova::platform::fake::FakeUserIdentity>(1000));
    return quick_test_main_with_setup(argc, argv, "storage_quick", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "main.moc"
