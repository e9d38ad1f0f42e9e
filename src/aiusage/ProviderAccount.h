#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>

namespace kestrova::aiusage {

// The providers whose organisation usage can be pulled with an admin key.
enum class ProviderKind { anthropic, openai };

namespace provider_kind {
inline const QList<ProviderKind> allCases{ProviderKind::anthropic, ProviderKind::openai};
QString rawValue(ProviderKind kind);
std::optional<ProviderKind> fromRawValue(const QString& text);
QString displayName(ProviderKind kind);
// The page of the provider's console where the user creates an admin key, as a full address.
QString adminKeysPage(ProviderKind kind);
// The shape check of a pasted key: at least 21 characters after trimming, and the provider's key prefix.
bool acceptsKey(ProviderKind kind, const QString& key);
} // namespace provider_kind

// One provider organisation the user connected. Its admin key lives only in the keychain.
struct ProviderAccount {
    QUuid id;
    ProviderKind kind = ProviderKind::anthropic;
    QString name;
    bool isEnabled = true;
    std::int64_t lookbackDays = 30;

    friend bool operator==(const ProviderAccount&, const ProviderAccount&) = default;

    // "<kind>.<ID in upper case>"
    QString keychainAccount() const;

    static std::optional<QList<ProviderAccount>> decodeList(const QByteArray& json);
    static QByteArray encodeList(const QList<ProviderAccount>& accounts);
};

} // namespace kestrova::aiusage
