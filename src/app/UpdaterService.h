#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;

namespace kestrova::core {
struct BoundedReply;
}

namespace kestrova::app {

// The update check. The feed address is a build setting, empty by default: then the service is
// unconfigured and inert, and no "Check for Updates…" is offered. A configured feed is a small JSON
// document {"version": "1.2.0", "url": "https://…"} fetched over HTTPS; a newer version is announced
// with its page. Nothing is ever downloaded or run.
class UpdaterService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConfigured READ isConfigured CONSTANT)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY checkFinished)
    Q_PROPERTY(QString availableVersion READ availableVersion NOTIFY checkFinished)
public:
    enum class Outcome { none, upToDate, updateAvailable, failed };
    Q_ENUM(Outcome)

    struct Options {
        std::optional<QString> feed;
        QString currentVersion;
        // Tests only: accept plain HTTP to a loopback host. The program always requires HTTPS.
        bool allowLoopbackHttpForTesting = false;
        // The silent background check; 0 turns it off.
        int backgroundIntervalSeconds = 86400;
    };

    // The program's service: the feed from the build setting, the version of this build.
    explicit UpdaterService(QObject* parent = nullptr);
    UpdaterService(Options options, QObject* parent);
    ~UpdaterService() override;

    static bool isUsableFeed(const std::optional<QString>& feed);
    // The build's feed address; absent when the build has none.
    static std::optional<QString> buildFeed();

    bool isConfigured() const { return isConfigured_; }
    bool canCheckForUpdates() const { return canCheck_; }
    Outcome lastOutcome() const { return outcome_; }
    QString statusText() const { return statusText_; }
    QString availableVersion() const { return availableVersion_; }
    QUrl downloadPage() const { return downloadPage_; }

    // The user-initiated check; does nothing while unconfigured or while a check runs.
    Q_INVOKABLE void checkForUpdates();
    // Opens the announced version's page in the browser.
    Q_INVOKABLE void openDownloadPage() const;

signals:
    void canCheckForUpdatesChanged();
    // userInitiated is false for the silent background check, whose result matters only when newer.
    void checkFinished(bool userInitiated);

private:
    void begin(bool userInitiated);
    void finish(const core::BoundedReply& reply, bool userInitiated);
    void fail(const QString& reason, bool userInitiated);
    void setCanCheck(bool value);
    bool isAllowedAddress(const QUrl& url) const;

    Options options_;
    bool isConfigured_ = false;
    bool canCheck_ = false;
    QUrl feedUrl_;
    Outcome outcome_ = Outcome::none;
    QString statusText_;
    QString availableVersion_;
    QUrl downloadPage_;
    QNetworkAccessManager* network_ = nullptr;
    QTimer background_;
};

} // namespace kestrova::app
