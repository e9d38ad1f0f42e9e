#pragma once

#include "aiusage/ProviderAccount.h"
#include "aiusage/ProviderUsageSnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

class QNetworkAccessManager;

namespace kestrova::aiusage {

// Pulls one provider organisation's usage report (Anthropic's messages report, OpenAI's completions usage)
// with the account's admin key and turns it into a snapshot priced with the program's rates. Each fetch is
// independent; several run at once. The key travels only as a request header, only over HTTPS to the
// configured host, and never follows a redirect to another origin; nothing of a request is logged.
class ProviderUsageClient : public QObject {
    Q_OBJECT
public:
    // Running sums of one model while a report is read.
    struct Accumulator {
        std::int64_t input = 0;
        std::int64_t output = 0;
        std::int64_t cacheRead = 0;
        std::int64_t write5m = 0;
        std::int64_t write1h = 0;
        double cost = 0;
        friend bool operator==(const Accumulator&, const Accumulator&) = default;
    };

    // The client's own errors, each with its text for the user.
    struct Failure {
        enum class Kind { http, unauthorised, forbidden, rateLimited, malformed };
        Kind kind = Kind::malformed;
        std::int64_t status = 0;        // http only
        std::optional<QString> message; // http only: the body's error.message
        friend bool operator==(const Failure&, const Failure&) = default;
        QString errorDescription() const;
    };

    // The outcome of one fetch: a snapshot, the client's failure, or the platform's words for a transport
    // failure (no network, time-out, TLS, a connection cut off).
    struct Result {
        std::optional<ProviderUsageSnapshot> snapshot;
        std::optional<Failure> failure;
        std::optional<QString> transportError;
        bool ok() const { return snapshot.has_value(); }
        QString errorText() const;
    };

    // One page read: its buckets in response order and its per-model sums; absent when a count or a sum
    // does not fit 64 bits.
    struct Page {
        QList<ProviderUsageBucket> buckets;
        QHash<QString, Accumulator> byModel;
        // The next page's token when the page says there is more ("has_more" true, "next_page" text).
        std::optional<QString> nextPage;
    };

    // Where the reports are fetched, how long a request may stay silent and how long it may take in all,
    // and how large a page may be. A base is used only when it is
    // HTTPS with a host, or plain HTTP to a loopback address (tests).
    struct Options {
        QUrl anthropicBase{QStringLiteral("https://api.anthropic.com")};
        QUrl openaiBase{QStringLiteral("https://api.openai.com")};
        int timeoutMs = 20000;
        int deadlineMs = 120000;
        int maxRequests = 10;
        qint64 maxBodyBytes = 16 * 1024 * 1024;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };

    explicit ProviderUsageClient(QObject* parent = nullptr);
    explicit ProviderUsageClient(Options options, QObject* parent = nullptr);
    ~ProviderUsageClient() override;

    const Options& options() const { return options_; }

    // Fetches the account's usage over its look-back window; `done` runs on this object's thread unless
    // `context` is gone by then.
    void fetch(const ProviderAccount& account, const QString& key, QObject* context,
               std::function<void(Result)> done);

    static bool acceptsBase(const QUrl& base);
    // Local midnight of today − (n − 1) days, n = lookbackDays clamped to 1…31, in the process's zone.
    static QDateTime windowStart(const QDateTime& now, std::int64_t lookbackDays);
    // The first request of a report (no "page"), and a later one.
    static std::optional<QUrl> requestUrl(ProviderKind kind, const QUrl& base, const QDateTime& start,
                                          const std::optional<QString>& page);
    static std::optional<Page> parseAnthropic(const nlohmann::json& page);
    static std::optional<Page> parseOpenAI(const nlohmann::json& page);

private:
    struct Fetch;
    void sendPage(std::shared_ptr<Fetch> fetch);

    Options options_;
    QNetworkAccessManager* network_;
};

} // namespace kestrova::aiusage
