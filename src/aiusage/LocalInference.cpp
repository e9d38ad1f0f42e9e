/*
 * Asks a list of local model servers over HTTP which models they hold and reports those that
 * answered properly. probeAll starts one bounded request for each usable target; each reply goes
 * through parseModels, which accepts two JSON shapes, and the results meet in a shared round that
 * calls `done` once the last one is in. A server that can't be reached or understood is left out
 * of the list and raises no error.
 */
#include "aiusage/LocalInference.h"

#include "core/BoundedGet.h"
#include "core/Iso8601.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <memory>

namespace kestrova::aiusage::LocalInference {
namespace {

// An array counts only when every element is an object.
std::optional<QJsonArray> arrayOfObjects(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array)
        if (!element.isObject()) return std::nullopt;
    return array;
}

} // namespace

const QList<Target>& defaultTargets() {
    static const QList<Target> targets = {
        {QStringLiteral("Ollama"), QStringLiteral("http://127.0.0.1:11434"), QStringLiteral("/api/ps")},
        {QStringLiteral("LM Studio"), QStringLiteral("http://127.0.0.1:1234"), QStringLiteral("/v1/models")},
    };
    return targets;
}

// `name` wins over `model`, and an entry with neither as text is dropped. Size and expiry are
// optional: one that can't be read is left unset and the model is still listed.
std::optional<LoadedModel> parseLoadedModel(const QJsonObject& entry) {
    LoadedModel model;
    if (entry.value(QLatin1String("name")).isString()) model.name = entry.value(QLatin1String("name")).toString();
    else if (entry.value(QLatin1String("model")).isString())
        model.name = entry.value(QLatin1String("model")).toString();
    else return std::nullopt;
    const QJsonValue size = entry.value(QLatin1String("size"));
    if (size.isDouble()) {
        const double bytes = size.toDouble();
        // Negative, non-finite or beyond 64 bits reads as no size rather than a wrapped one.
        if (std::isfinite(bytes) && bytes >= 0 && bytes < 18446744073709551616.0) model.sizeBytes = quint64(bytes);
    }
    const QJsonValue expires = entry.value(QLatin1String("expires_at"));
    if (expires.isString()) model.expiresAt = core::parseIso8601(expires.toString());
    return model;
}

std::optional<LocalModelServer> parseModels(const Target& target, int httpStatus, const QByteArray& body) {
    if (httpStatus != 200) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject root = document.object();

    LocalModelServer server;
    server.name = target.name;
    server.endpoint = target.base;
    server.isRunning = true;
    // The first key whose value is an array of objects is used. An empty `models` array qualifies,
    // so `data` isn't looked at then; a `models` array with one non-object element doesn't, and
    // `data` is tried. With neither, the server is still reported as running, with no models.
    if (const auto models = arrayOfObjects(root.value(QLatin1String("models")))) {
        for (const QJsonValue& element : *models)
            if (auto model = parseLoadedModel(element.toObject())) server.loadedModels.append(*model);
    } else if (const auto data = arrayOfObjects(root.value(QLatin1String("data")))) {
        for (const QJsonValue& element : *data) {
            const QJsonValue id = element.toObject().value(QLatin1String("id"));
            if (id.isString()) server.loadedModels.append({id.toString(), 0, std::nullopt});
        }
    }
    server.availableCount = server.loadedModels.size();
    return server;
}

void probeAll(QNetworkAccessManager& network, const QList<Target>& targets, QObject* context,
              std::function<void(QList<LocalModelServer>)> done) {
    struct Round {
        int pending = 0;
        QList<LocalModelServer> servers;
        std::function<void(QList<LocalModelServer>)> done;
    };
    auto round = std::make_shared<Round>();
    round->done = std::move(done);
    QPointer<QObject> guard(context);
    const auto finishOne = [round, guard](std::optional<LocalModelServer> server) {
        if (server) round->servers.append(std::move(*server));
        // Every request has to report exactly once, even a failed one, or `pending` wouldn't reach
        // 0 and `done` wouldn't be called.
        if (--round->pending > 0) return;
        std::sort(round->servers.begin(), round->servers.end(),
                  [](const LocalModelServer& a, const LocalModelServer& b) { return a.name < b.name; });
        // Once the context object is gone the result is dropped. A null context counts as gone
        // from the start.
        if (guard) round->done(std::move(round->servers));
    };

    QList<std::pair<Target, QUrl>> requests;
    for (const Target& target : targets) {
        const QUrl url(target.base + target.path, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty()) requests.append({target, url});
    }
    // Counted in full before the first request starts, so that an early reply can't bring the
    // counter to 0 while others are still to be sent.
    round->pending = int(requests.size());
    if (requests.isEmpty()) {
        // With no usable target the round is ended by hand: finishOne brings 1 down to 0, and
        // `done` gets an empty list before probeAll returns.
        round->pending = 1;
        finishOne(std::nullopt);
        return;
    }
    for (const auto& [target, url] : requests) {
        QNetworkRequest request(url);
        request.setTransferTimeout(timeoutMs);
        // A redirect isn't followed, so the request stays with the given address; its status isn't
        // 200 and parseModels turns it down.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // The limit is for the whole exchange: a server trickling a byte at a time would otherwise hold
        // the watcher's refresh for as long as it likes.
        core::boundedGet(network, request, maxBodyBytes, timeoutMs, nullptr, [target, finishOne](const core::BoundedReply& reply) {
            // A refused connection, a time-out or a cut-off body has no usable status: no server.
            if (!reply.isComplete()) {
                finishOne(std::nullopt);
                return;
            }
            finishOne(parseModels(target, reply.status, reply.body));
        });
    }
}

} // namespace kestrova::aiusage::LocalInference
