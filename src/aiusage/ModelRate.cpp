#include "aiusage/ModelRate.h"

#include "aiusage/RecordCoding.h"
#include "core/StateFileRead.h"

namespace kestrova::aiusage {

std::optional<QList<ModelRate>> ModelRate::decodeList(const QByteArray& json) {
    const auto doc = core::parseStateJson(json).value_or(nlohmann::json());
    if (!doc.is_array()) return std::nullopt;
    QList<ModelRate> out;
    for (const auto& item : doc) {
        if (!item.is_object()) return std::nullopt;
        const auto id = coding::uuid(item, "id");
        const auto prefix = coding::text(item, "prefix");
        const auto input = coding::number(item, "inputPerMillion");
        const auto output = coding::number(item, "outputPerMillion");
        if (!id || !prefix || !input || !output) return std::nullopt;
        out.append({*id, *prefix, *input, *output});
    }
    return out;
}

QByteArray ModelRate::encodeList(const QList<ModelRate>& rates) {
    auto doc = nlohmann::json::array();
    for (const auto& r : rates)
        doc.push_back({{"id", coding::uuidText(r.id)},
                       {"prefix", r.prefix.toStdString()},
                       {"inputPerMillion", r.inputPerMillion},
                       {"outputPerMillion", r.outputPerMillion}});
    return QByteArray::fromStdString(doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace kestrova::aiusage
