#include "aiusage/ProviderAccount.h"

#include "aiusage/RecordCoding.h"
#include "core/StateFileRead.h"

#include <QTextBoundaryFinder>
#include <cmath>

namespace kestrova::aiusage {

namespace provider_kind {

QString rawValue(ProviderKind kind) {
    return kind == ProviderKind::anthropic ? QStringLiteral("anthropic") : QStringLiteral("openai");
}

std::optional<ProviderKind> fromRawValue(const QString& text) {
    for (ProviderKind kind : allCases)
        if (rawValue(kind) == text) return kind;
    return std::nullopt;
}

QString displayName(ProviderKind kind) {
    return kind == ProviderKind::anthropic ? QStringLiteral("Anthropic") : QStringLiteral("OpenAI");
}

QString adminKeysPage(ProviderKind kind) {
    return kind == ProviderKind::anthropic
               ? QStringLiteral("https://console.anthropic.com/settings/admin-keys")
               : QStringLiteral("https://platform.openai.com/settings/organization/admin-keys");
}

bool acceptsKey(ProviderKind kind, const QString& key) {
    const QString trimmed = key.trimmed();
    // User-perceived characters, so a key pasted with combining marks is not over-counted.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    int characters = 0;
    while (finder.toNextBoundary() != -1)
        ++characters;
    if (characters < 21) return false;
    return trimmed.startsWith(kind == ProviderKind::anthropic ? QStringLiteral("sk-ant-")
                                                              : QStringLiteral("sk-"));
}

} // namespace provider_kind

QString ProviderAccount::keychainAccount() const {
    return provider_kind::rawValue(kind) + QLatin1Char('.') + id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QList<ProviderAccount>> ProviderAccount::decodeList(const QByteArray& json) {
    const auto doc = core::parseStateJson(json).value_or(nlohmann::json());
    if (!doc.is_array()) return std::nullopt;
    QList<ProviderAccount> out;
    for (const auto& item : doc) {
        if (!item.is_object()) return std::nullopt;
        const auto id = coding::uuid(item, "id");
        const auto kindText = coding::text(item, "kind");
        const auto kind = kindText ? provider_kind::fromRawValue(*kindText) : std::nullopt;
        const auto name = coding::text(item, "name");
        const auto enabled = coding::boolean(item, "isEnabled");
        const auto* days = coding::member(item, "lookbackDays");
        if (!id || !kind || !name || !enabled || !days) return std::nullopt;
        std::int64_t lookback = 0;
        if (days->is_number_integer() &&
            !(days->is_number_unsigned() && days->get<std::uint64_t>() > INT64_MAX)) {
            lookback = days->get<std::int64_t>();
        } else if (days->is_number_float()) {
            const double d = days->get<double>();
            if (!(std::trunc(d) == d && d >= -9.2e18 && d <= 9.2e18)) return std::nullopt;
            lookback = static_cast<std::int64_t>(d);
        } else {
            return std::nullopt;
        }
        out.append({*id, *kind, *name, *enabled, lookback});
    }
    return out;
}

QByteArray ProviderAccount::encodeList(const QList<ProviderAccount>& accounts) {
    auto doc = nlohmann::json::array();
    for (const auto& a : accounts)
        doc.push_back({{"id", coding::uuidText(a.id)},
                       {"kind", provider_kind::rawValue(a.kind).toStdString()},
                       {"name", a.name.toStdString()},
                       {"isEnabled", a.isEnabled},
                       {"lookbackDays", a.lookbackDays}});
    return QByteArray::fromStdString(doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace kestrova::aiusage
