// Qt Quick tests of the alert banners over a real alert centre (never started: the tests publish its
// list) and the real process manager, with real children to quit and a collapse clock of the test's own.
#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "alerts/AlertCenter.h"
#include "app/QmlPlugins.h" // generated: every QML module of src/
#include "cleanup/CacheManager.h"
#include "core/ProcessManager.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "platform/Port.h"
#include "platform/ProcessTable.h"
#include "platform/fake/FakeUserNotifications.h"
#include "../ui/kit2/FakeDelayScheduler.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QThread>
#include <QtQuickTest>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves the declaration of environ to the program; raiseQuit() hands it to posix_spawn so
// that the child gets this process's environment.
extern char** environ;

using namespace kestrova;
using alerts::ResourceAlert;

// What the tests publish, read and steer.
class Feed : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* center READ center CONSTANT)
    Q_PROPERTY(QObject* processManager READ processManager CONSTANT)
    Q_PROPERTY(int actioned MEMBER actioned NOTIFY changed)
    Q_PROPERTY(int restarts MEMBER restarts NOTIFY changed)
    Q_PROPERTY(QString section MEMBER section NOTIFY changed)
public:
    // Points the centre's hooks at this object, so a button pressed in a banner leaves only a
    // count or a section name that the QML test can read back.
    Feed() {
        // An empty answer keeps health issues of the machine running the tests out of the centre.
        center_.healthIssues = [] { return QList<health::HealthIssue>{}; };
        center_.onActioned = [this] {
            ++actioned;
            emit changed();
        };
        center_.onRestart = [this] {
            ++restarts;
            emit changed();
        };
        center_.onOpenSection = [this](const QString& s) {
            section = s;
            emit changed();
        };
    }
    // Only children that endedBy() has not collected are still listed here. SIGKILL cannot be
    // ignored, so the blocking waitpid returns soon and leaves no zombie behind.
    ~Feed() override {
        for (pid_t pid : children_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    QObject* center() { return &center_; }
    QObject* processManager() { return &manager_; }
    // Writing these members from C++ does not notify QML, unlike a write through the property, so
    // each place that changes them emits changed() itself.
    int actioned = 0, restarts = 0;
    QString section;

    // Alerts by identifier ("cpu.warning", "disk.critical", …), in the order given.
    Q_INVOKABLE void raise(const QStringList& ids, bool withLabels = true) {
        QList<ResourceAlert> list;
        for (const QString& id : ids) list.append(alert(id, withLabels));
        center_.setActive(list);
    }
    Q_INVOKABLE void raiseRemedy(const QString& kind, const QString& payload) {
        // A kind other than "section" or "restart" keeps the remedy alert() chose, which opens the
        // section "memory". The payload counts only for "section".
        ResourceAlert a = alert(QStringLiteral("memory.warning"), true);
        if (kind == QLatin1String("section")) a.mitigation = ResourceAlert::Mitigation::openSection(payload);
        if (kind == QLatin1String("restart")) a.mitigation = ResourceAlert::Mitigation::restartApp();
        center_.setActive({a});
    }
    // Starts a child (the program at `path`, or sleep) and raises a CPU alert that offers to quit it.
    Q_INVOKABLE int raiseQuit(const QString& name) {
        QByteArray program = "/usr/bin/sleep";
        if (name != QLatin1String("sleep")) {
            program = QFile::encodeName(dir_.filePath(name));
            // QFile::copy refuses to overwrite, so a copy left by an earlier call with the same
            // name has to go first. The copy keeps the permissions of the original and can
            // therefore be run.
            QFile::remove(QFile::decodeName(program));
            if (!QFile::copy(QStringLiteral("/usr/bin/sleep"), QFile::decodeName(program))) return 0;
        }
        // posix_spawn takes pointers to writable characters, hence arrays and not literals. The
        // argument 1000 makes sleep run for 1000 seconds, so the child ends early only when
        // something quits it.
        char arg0[] = "child";
        char arg1[] = "1000";
        char* argv[] = {arg0, arg1, nullptr};
        pid_t pid = 0;
        // posix_spawn returns an error number, not -1, so anything but 0 is a failure; the QML
        // side sees it as pid 0.
        if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0) return 0;
        // Recorded before the wait below, so the destructor still ends the child if its details
        // never become readable.
        children_.append(pid);
        // The name the kernel keeps is the file's, which is what the protected list matches.
        std::optional<platform::TaskInfo> task;
        // Tries up to 200 times with a pause of 5 ms before each, which gives the child about one
        // second to show up in the process table.
        for (int i = 0; i < 200 && !task; ++i) {
            QThread::msleep(5);
            task = platform::port<platform::ProcessTable>().taskInfo(pid);
        }
        if (!task) return 0;
        ResourceAlert a = alert(QStringLiteral("cpu.critical"), true);
        // The start time goes along with the pid because a pid can be given to another process
        // later; the two together name this one child.
        a.mitigation = ResourceAlert::Mitigation::quitApp(name, {qint32(pid), task->startTime});
        a.actionLabel = QStringLiteral("Quit ") + name;
        center_.setActive({a});
        return pid;
    }
    // The signal that ended the child, 0 while it runs, -1 when it ended otherwise.
    Q_INVOKABLE int endedBy(int pid) {
        // A child can be collected only once, so the first answer is kept in ended_ and repeated
        // on later calls. A child ended by SIGTERM, for example, gives 15 each time.
        if (const auto it = ended_.constFind(pid); it != ended_.constEnd()) return *it;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) != pid) return 0;
        // Once collected, the pid is free for the system to use again, so it must leave the list
        // the destructor kills from.
        children_.removeAll(pid);
        ended_.insert(pid, WIFSIGNALED(status) ? WTERMSIG(status) : -1);
        return ended_.value(pid);
    }
    Q_INVOKABLE int activeCount() const { return center_.activeCount(); }
    Q_INVOKABLE void advance(double seconds) { scheduler_.clock->advance(seconds); }
    // Clears the alerts and the counters between tests, with one signal for all three properties.
    // Children started earlier stay listed and keep running.
    Q_INVOKABLE void reset() {
        center_.setActive({});
        actioned = restarts = 0;
        section.clear();
        emit changed();
    }

signals:
    void changed();

private:
    // Builds an alert from its identifier alone: "disk.critical" gives the resource "disk" and
    // critical severity. An unknown resource falls back to cpu, and any ending other than
    // ".critical" means a warning. The texts repeat the identifier, so a test can tell which alert
    // a banner shows.
    static ResourceAlert alert(const QString& id, bool withLabel) {
        ResourceAlert a;
        a.id = id;
        const QString resource = id.section(QLatin1Char('.'), 0, 0);
        a.resource = alerts::resourceFromName(resource).value_or(ResourceAlert::Resource::cpu);
        a.severity = id.endsWith(QLatin1String(".critical")) ? ResourceAlert::Severity::critical
                                                              : ResourceAlert::Severity::warning;
        a.title = QStringLiteral("Title of ") + id;
        a.message = QStringLiteral("Message of ") + id;
        a.suggestion = QStringLiteral("Suggestion of ") + id;
        a.mitigation = ResourceAlert::Mitigation::openSection(resource);
        if (withLabel) a.actionLabel = QStringLiteral("Act on ") + id;
        return a;
    }

    // The order of these members matters, since they are built from top to bottom and destroyed in
    // reverse. The folder comes before the files in it, the fake notifications before the port
    // that holds them, and the monitors before the centre that refers to them.
    QTemporaryDir dir_;
    FakeSchedulerScope scheduler_;
    std::shared_ptr<platform::fake::FakeUserNotifications> posted_ = std::make_shared<platform::fake::FakeUserNotifications>();
    platform::ScopedPort<platform::UserNotifications> postPort_{posted_};
    core::UserDefaults defaults_{dir_.filePath(QStringLiteral("settings.json"))};
    core::SystemMonitor monitor_;
    cleanup::CacheManager cache_;
    aiusage::TokenLedger ledger_{dir_.filePath(QStringLiteral("checkpoint.json"))};
    aiusage::UsageSourceStore sources_{defaults_};
    aiusage::ProviderUsageMonitor usage_{sources_};
    alerts::AlertCenter center_{monitor_, cache_, ledger_, usage_};
    core::ProcessManager manager_;
    QList<pid_t> children_;
    QHash<int, int> ended_;
};

// Qt Quick Test calls these slots by name, so renaming one would silently disable it.
class Setup : public QObject {
    Q_OBJECT
public slots:
    // Called once for each QML test file, so each file starts with a new Feed.
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        feed_ = std::make_unique<Feed>();
        engine->rootContext()->setContextProperty(QStringLiteral("feed"), feed_.get());
    }
    // Drops the last Feed while the application still exists, which also ends the children it has
    // left.
    void cleanupTestCase() { feed_.reset(); }

private:
    std::unique_ptr<Feed> feed_;
};

QUICK_TEST_MAIN_WITH_SETUP(alerts_quick, Setup)

#include "AlertsQuickMain.moc"
