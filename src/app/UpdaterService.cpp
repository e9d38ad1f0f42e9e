/*
 * Asks a configured feed for the newest version and compares it with the running one. A check,
 * started by the user or by the background timer, goes from begin() through a size-limited
 * download to finish(), which stores an outcome, a status text and perhaps a page to open. The
 * flag canCheck_ admits one check at a time, and checkFinished() tells listeners that the stored
 * result is ready. Without an acceptable feed the object does nothing.
 */
#include "app/UpdaterService.h"

#include "core/BoundedGet.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVersionNumber>
#include <nlohmann/json.hpp>

#ifndef KESTROVA_UPDATE_FEED_ADDRESS
#define KESTROVA_UPDATE_FEED_ADDRESS ""
#endif
#ifndef KESTROVA_VERSION
#define KESTROVA_VERSION "0.0.0"
#endif

namespace kestrova::app {
namespace {

constexpr qint64 maxFeedBytes = 64 * 1024;
constexpr int transferTimeoutMs = 15000;

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

UpdaterService::UpdaterService(QObject* parent)
    : UpdaterService(Options{buildFeed(), QStringLiteral(KESTROVA_VERSION)}, parent) {}

UpdaterService::UpdaterService(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {
    // Usable by the general rule and reachable over a transport the program accepts (HTTPS).
    if (isUsableFeed(options_.feed)) {
        const QUrl url(*options_.feed, QUrl::StrictMode);
        if (isAllowedAddress(url)) {
            feedUrl_ = url;
            isConfigured_ = true;
        }
    }
    if (!isConfigured_) return;  // inert: no network object, no background check
    network_ = new QNetworkAccessManager(this);
    // A redirect may not step down from HTTPS to HTTP.
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    setCanCheck(true);
    if (options_.backgroundIntervalSeconds > 0) {
        connect(&background_, &QTimer::timeout, this, [this] { begin(false); });
        // The first background check comes one full interval after construction, not at once.
        background_.start(options_.backgroundIntervalSeconds * 1000);
    }
}

UpdaterService::~UpdaterService() = default;

std::optional<QString> UpdaterService::buildFeed() {
    const QString feed = QStringLiteral(KESTROVA_UPDATE_FEED_ADDRESS);
    if (feed.isEmpty()) return std::nullopt;
    return feed;
}

// A plain "http" address passes here; the constructor then applies isAllowedAddress() as the
// stricter test.
bool UpdaterService::isUsableFeed(const std::optional<QString>& feed) {
    if (!feed) return false;
    const QUrl url(*feed, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return false;
    const QString host = url.host().toLower();
    if (host.isEmpty()) return false;
    // The documentation domains reserved by RFC 2606, and any subdomain of the com one.
    if (host == QLatin1String("example.com") || host == QLatin1String("example.org") ||
        host == QLatin1String("example.net") || host.endsWith(QLatin1String(".example.com")))
        return false;
    return true;
}

// Applied to the feed's own address and to the page the feed names.
bool UpdaterService::isAllowedAddress(const QUrl& url) const {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && options_.allowLoopbackHttpForTesting && isLoopbackHost(url.host());
}

void UpdaterService::checkForUpdates() { begin(true); }

void UpdaterService::begin(bool userInitiated) {
    // A request made while a check runs is dropped, not queued, even when the user made it; the
    // running check reports with its own userInitiated value.
    if (!isConfigured_ || !canCheck_) return;
    setCanCheck(false);
    QNetworkRequest request(feedUrl_);
    request.setTransferTimeout(transferTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Kestrova/%1").arg(options_.currentVersion));
    core::boundedGet(*network_, request, maxFeedBytes, transferTimeoutMs, this,
                     [this, userInitiated](const core::BoundedReply& reply) { finish(reply, userInitiated); });
}

// Each path out of here, directly or through fail(), allows checks again and emits checkFinished()
// once.
void UpdaterService::finish(const core::BoundedReply& reply, bool userInitiated) {
    if (reply.outcome == core::BoundedReply::Outcome::tooLarge) {
        fail(QStringLiteral("the feed is larger than an update notice can be"), userInitiated);
        return;
    }
    if (!reply.isComplete() || reply.error != QNetworkReply::NoError) {
        fail(reply.errorString, userInitiated);
        return;
    }
    const QByteArray& body = reply.body;
    // The last argument turns exceptions off, so malformed text yields a discarded value.
    const auto doc = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        fail(QStringLiteral("the feed is not a JSON object"), userInitiated);
        return;
    }
    const auto version = doc.find("version");
    const auto page = doc.find("url");
    // The type tests must precede get<std::string>() below, which throws on a value of another
    // type.
    if (version == doc.end() || !version->is_string() || page == doc.end() || !page->is_string()) {
        fail(QStringLiteral("the feed names no version and page"), userInitiated);
        return;
    }
    const QString versionText = QString::fromStdString(version->get<std::string>()).trimmed();
    // Only the leading numeric part counts: "2.1-beta" reads as 2.1, while "v2.1" gives a null
    // version and fails.
    const QVersionNumber offered = QVersionNumber::fromString(versionText);
    if (offered.isNull()) {
        fail(QStringLiteral("the feed's version \"%1\" is not a version number").arg(versionText), userInitiated);
        return;
    }
    const QUrl pageUrl(QString::fromStdString(page->get<std::string>()), QUrl::StrictMode);
    if (!pageUrl.isValid() || pageUrl.host().isEmpty() || !isAllowedAddress(pageUrl)) {
        fail(QStringLiteral("the feed's page is not an HTTPS address"), userInitiated);
        return;
    }
    const QVersionNumber current = QVersionNumber::fromString(options_.currentVersion);
    // Segments compare as numbers, so 1.10.0 is newer than 1.9.3. An equal or older offer counts
    // as up to date.
    if (QVersionNumber::compare(offered, current) > 0) {
        outcome_ = Outcome::updateAvailable;
        availableVersion_ = offered.toString();
        downloadPage_ = pageUrl;
        statusText_ = QStringLiteral("Kestrova %1 is available.").arg(availableVersion_);
    } else {
        outcome_ = Outcome::upToDate;
        availableVersion_.clear();
        downloadPage_.clear();
        statusText_ = QStringLiteral("You're up to date: Kestrova %1 is the newest version.").arg(options_.currentVersion);
    }
    // Checks are allowed again before the signal, so a slot on checkFinished() can start the next
    // one and already sees the complete result.
    setCanCheck(true);
    emit checkFinished(userInitiated);
}

// Also discards an update found by an earlier check, after which openDownloadPage() does nothing
// until another check succeeds in finding one.
void UpdaterService::fail(const QString& reason, bool userInitiated) {
    outcome_ = Outcome::failed;
    availableVersion_.clear();
    downloadPage_.clear();
    statusText_ = QStringLiteral("The update check failed: %1.").arg(reason);
    setCanCheck(true);
    emit checkFinished(userInitiated);
}

void UpdaterService::setCanCheck(bool value) {
    if (canCheck_ == value) return;
    canCheck_ = value;
    emit canCheckForUpdatesChanged();
}

void UpdaterService::openDownloadPage() const {
    // begin() leaves the previous result in place, so a page already found can still be opened
    // while a new check runs.
    if (outcome_ == Outcome::updateAvailable && downloadPage_.isValid()) QDesktopServices::openUrl(downloadPage_);
}

} // namespace kestrova::app
