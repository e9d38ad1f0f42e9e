/*
 * Turns the three load histories into one JSON object and back. Each history is written as two
 * parallel lists and rebuilt on its own, so damage to one leaves the other two readable. Order,
 * repeats and value ranges are not checked here; the recorder runs restoreOrder on each history
 * after decoding.
 */
#include "core/MetricHistoryArchive.h"

#include "core/StateFileRead.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace kestrova::core {
namespace {

using json = nlohmann::json;

json encodeHistory(const MetricHistory& h) {
    json values = json::array();
    // JSON has no NaN or infinity: nlohmann would write null, and valueList would then reject the
    // whole list. Writing 0 keeps both lists equally long.
    for (double v : h.values) values.push_back(std::isfinite(v) ? v : 0.0);
    return json{{"minutes", h.minutes}, {"values", std::move(values)}};
}

std::optional<qint64> wholeNumber(const json& j) {
    if (j.is_number_integer()) return j.get<qint64>();
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // The bound keeps the cast within qint64, which ends near 9.22e18. 5.0 is accepted as 5,
        // while 5.5 is refused.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e18) return static_cast<qint64>(d);
    }
    return std::nullopt;
}

std::vector<qint64> minuteList(const json& j) {
    std::vector<qint64> out;
    if (!j.is_array()) return out;
    for (const json& e : j) {
        const auto m = wholeNumber(e);
        if (!m) return {}; // one bad element makes the whole list malformed
        out.push_back(*m);
    }
    return out;
}

std::vector<double> valueList(const json& j) {
    std::vector<double> out;
    if (!j.is_array()) return out;
    for (const json& e : j) {
        if (!e.is_number()) return {};
        out.push_back(e.get<double>());
    }
    return out;
}

MetricHistory decodeHistory(const json& doc, const char* key) {
    MetricHistory h;
    const auto it = doc.find(key);
    if (it == doc.end() || !it->is_object()) return h;
    if (const auto m = it->find("minutes"); m != it->end()) h.minutes = minuteList(*m);
    if (const auto v = it->find("values"); v != it->end()) h.values = valueList(*v);
    // Pairs belong together by position, so 5 minutes with 3 values keep the first 3 pairs, and
    // one malformed list empties the history.
    const size_t n = std::min(h.minutes.size(), h.values.size());
    h.minutes.resize(n);
    h.values.resize(n);
    return h;
}

} // namespace

QByteArray MetricHistoryArchive::encode() const {
    const json doc{{"version", version},
                   {"cpu", encodeHistory(cpu)},
                   {"memory", encodeHistory(memory)},
                   {"gpu", encodeHistory(gpu)}};
    return QByteArray::fromStdString(doc.dump());
}

std::optional<MetricHistoryArchive> MetricHistoryArchive::decode(const QByteArray& bytes) {
    const json doc = parseStateJson(bytes).value_or(json());
    if (!doc.is_object()) return std::nullopt;
    MetricHistoryArchive a;
    const auto v = doc.find("version");
    a.version = v != doc.end() && v->is_number_integer() ? v->get<qint64>() : 0;
    a.cpu = decodeHistory(doc, "cpu");
    a.memory = decodeHistory(doc, "memory");
    a.gpu = decodeHistory(doc, "gpu");
    return a;
}

} // namespace kestrova::core
