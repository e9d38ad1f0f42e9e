// Qt Quick tests of the health panel over a real watchdog that is never started; the tests hand it probes.
#include "app/QmlPlugins.h" // generated: every QML module of src/
#include "health/HealthWatchdog.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

using namespace kestrova;

class Feed : public QObject {
    Q_OBJECT
    Q_PROPERTY(kestrova::health::HealthWatchdog* watchdog READ watchdog CONSTANT)
public:
    health::HealthWatchdog* watchdog() { return &watchdog_; }
    Q_INVOKABLE void reading(double uptime, int severity) {
        health::HealthReading r;
        r.threads = 21;
        r.openFiles = 87;
        r.uptime = uptime;
        QList<health::HealthIssue> issues;
        if (severity > 0)
            issues.append({health::HealthIssue::Kind::filesHigh, static_cast<health::HealthSeverity>(severity), "1600 files or sockets are open."});
        watchdog_.applyProbe(r, issues, std::nullopt);
    }

private:
    health::HealthWatchdog watchdog_;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("feed"), &feed_);
    }

private:
    Feed feed_;
};

QUICK_TEST_MAIN_WITH_SETUP(health_quick, Setup)

#include "HealthQuickMain.moc"
