/*
 * Declares the QML face of the health watchdog: properties to read and a few invokable commands.
 * Nearly everything hangs on the single changed signal, raised when the watchdog reports a change
 * or is replaced, so one reading refreshes the whole panel. Only the copy button's state has its
 * own signal, because it changes through the user and not through the watchdog.
 */
#pragma once

#include "health/HealthWatchdog.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace kestrova::health {

// What the health panel shows of the watchdog, as texts; the panel only draws them.
class DiagnosticsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::health::HealthWatchdog* watchdog READ watchdog WRITE setWatchdog NOTIFY changed)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY changed)
    Q_PROPERTY(QString previousRunWarning READ previousRunWarning NOTIFY changed)
    Q_PROPERTY(QStringList issueLines READ issueLines NOTIFY changed)
    Q_PROPERTY(bool hasReading READ hasReading NOTIFY changed)
    Q_PROPERTY(QString threadsText READ threadsText NOTIFY changed)
    Q_PROPERTY(QString openFilesText READ openFilesText NOTIFY changed)
    Q_PROPERTY(QString memoryText READ memoryText NOTIFY changed)
    Q_PROPERTY(QString uptimeText READ uptimeText NOTIFY changed)
    Q_PROPERTY(QString commandsText READ commandsText NOTIFY changed)
    Q_PROPERTY(QString freezeText READ freezeText NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString journalText READ journalText NOTIFY changed)
    Q_PROPERTY(QString lastSnapshotText READ lastSnapshotText NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(QString copyTitle READ copyTitle NOTIFY copiedChanged)
    Q_PROPERTY(QString reportFileName READ reportFileName NOTIFY changed)
    // Where the export's save dialog starts: the home, and the report's default name in it.
    Q_PROPERTY(QUrl homeFolder READ homeFolder CONSTANT)
    Q_PROPERTY(QUrl defaultReportFile READ defaultReportFile NOTIFY changed)
public:
    explicit DiagnosticsModel(QObject* parent = nullptr);

    HealthWatchdog* watchdog() const { return watchdog_; }
    // Null is allowed and detaches the current watchdog; setting the same one again emits nothing.
    void setWatchdog(HealthWatchdog* watchdog);

    QString statusTitle() const;
    QColor statusColor() const;
    QString previousRunWarning() const;
    QStringList issueLines() const;
    // False until there is a watchdog with a first reading; the reading texts, from threads to
    // freeze, are empty until then.
    bool hasReading() const;
    QString threadsText() const;
    QString openFilesText() const;
    QString memoryText() const;
    QString uptimeText() const;
    QString commandsText() const;
    QString freezeText() const;
    QString errorText() const;
    QString journalText() const;
    QString lastSnapshotText() const;
    bool copied() const { return copied_; }
    QString copyTitle() const;
    QString reportFileName() const;
    static QUrl homeFolder();
    QUrl defaultReportFile() const;

    // Puts the report on the clipboard and marks it as copied, which changes copyTitle.
    Q_INVOKABLE void copyReport();
    Q_INVOKABLE void captureNow();
    Q_INVOKABLE void revealDiagnostics();
    // Takes the save dialog's URL; one that does not name an absolute local path is ignored.
    Q_INVOKABLE void exportReport(const QUrl& file);

    // "0m", "1h 0m", "2d 7h" from seconds.
    static QString durationText(double seconds);

signals:
    // Also the forwarded signal of the watchdog, connected signal to signal without a slot
    // between.
    void changed();
    void copiedChanged();

private:
    // Not owned: it becomes null by itself when the watchdog is destroyed, which is why the
    // methods test it before use.
    QPointer<HealthWatchdog> watchdog_;
    bool copied_ = false;
};

} // namespace kestrova::health
