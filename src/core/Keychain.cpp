#include "core/Keychain.h"

#include "platform/Port.h"
#include "platform/SecretStore.h"

#include <QStringDecoder>

namespace kestrova::core {

Keychain::Failure::Failure(int status, QString systemMessage)
    : status_(status), message_(std::move(systemMessage)), what_(errorDescription().toUtf8()) {}

QString Keychain::Failure::errorDescription() const {
    if (!message_.isEmpty()) return message_;
    return QStringLiteral("Keyring error %1").arg(status_);
}

void Keychain::save(const QString& value, const QString& account) {
    const platform::SecretStatus status =
        platform::port<platform::SecretStore>().save(service, account, value.toUtf8());
    if (!status.ok()) throw Failure(status.status, status.message);
}

std::optional<QString> Keychain::read(const QString& account) {
    QByteArray bytes;
    if (!platform::port<platform::SecretStore>().read(service, account, &bytes).ok()) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError() || text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<QString> Keychain::remove(const QString& account) {
    const platform::SecretStatus status = platform::port<platform::SecretStore>().remove(service, account);
    if (status.ok() || status.status == platform::SecretStore::notFound) return std::nullopt;
    return Failure(status.status, status.message).errorDescription();
}

} // namespace kestrova::core
