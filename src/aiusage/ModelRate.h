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

    static std::optional<QList<ModelRate>> decodeList(const QByteArray& json);
    static QByteArray encodeList(const QList<ModelRate>& rates);
};

} // namespace kestrova::aiusage
