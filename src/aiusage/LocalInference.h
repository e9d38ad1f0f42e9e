#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace kestrova::aiusage {

// One model in a local server's answer.
struct LoadedModel {
    QString name;
    quint64 sizeBytes = 0;
    std::optional<QDateTime> expiresAt;
    bool operator==(const LoadedModel&) const = default;
};

// A local inference server that answered.
struct LocalModelServer {
    QString name;
    QString endpoint;
    bool isRunning = true;
    QList<LoadedModel> loadedModels;
    qint64 availableCount = 0;
    bool operator==(const LocalModelServer&) const = default;
};

// Which local inference servers answer on the loopback address, and which models they hold.
namespace LocalInference {

struct Target {
    QString name;
    QString base; // scheme, host and port, no trailing slash
    QString path;
};

// Ollama's running models and LM Studio's model list.
const QList<Target>& defaultTargets();

inline constexpr int timeoutMs = 1500;
// Larger answers are cut off and read as no answer: a model list is a few kilobytes.
inline constexpr qint64 maxBodyBytes = 1024 * 1024;

// The server a 200 answer with a JSON object describes; nothing for any other answer.
std::optional<LocalModelServer> parseModels(const Target& target, int httpStatus, const QByteArray& body);
// One entry of the "models" form: its name ("name", else "model"), size and expiry.
std::optional<LoadedModel> parseLoadedModel(const QJsonObject& entry);

// Probes every target at once through `network` (no proxy, the time-out above) and hands the servers
// that answered, sorted by name, to `done` on `context`'s thread. Never fails.
void probeAll(QNetworkAccessManager& network, const QList<Target>& targets, QObject* context,
              std::function<void(QList<LocalModelServer>)> done);

} // namespace LocalInference

} // namespace kestrova::aiusage
