#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace kestrova::aiusage {

// One price the user set for a model-identifier prefix (lower case, trimmed).
struct ModelRate {
    QUuid id;
    QString prefix;
    double inputPerMillion = 0;
    double outputPerMillion = 0;

    friend bool operator==(const ModelRate&, const ModelRate&) = default;

    // The dearest real price is a few hundred dollars per million tokens; a rate beyond this bound (or
    // infinite, or negative) is a typing slip or damage and would make every cost unreadable.
    static constexpr double maxPerMillion = 100000;
    static bool isPlausible(double perMillion) { return perMillion >= 0 && perMillion <= maxPerMillion; }

    static std::optional<QList<ModelRate>> decodeList(const QByteArray& json);
    static QByteArray encodeList(const QList<ModelRate>& rates);
};

} // namespace kestrova::aiusage
