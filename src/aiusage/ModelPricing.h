#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <utility>

namespace kestrova::aiusage {

// US dollars per million tokens. Cache reads and writes are derived from the input rate.
struct ModelPricing {
    double inputPerMillion = 0;
    double outputPerMillion = 0;

    friend bool operator==(const ModelPricing&, const ModelPricing&) = default;

    struct Row {
        const char16_t* prefix;
        double inputPerMillion;
        double outputPerMillion;
    };
    // Searched in this order, on the lower-cased model identifier.
    static constexpr std::array<Row, 8> builtInRates{{
        {u"claude-fable-5", 10, 50},
        {u"claude-mythos", 10, 50},
        {u"claude-opus-5", 5, 25},
        {u"claude-opus-4", 5, 25},
        {u"claude-opus", 5, 25},
        {u"claude-sonnet-5", 3, 15},
        {u"claude-sonnet", 3, 15},
        {u"claude-haiku", 1, 5},
    }};

    // The user's rates first (longest prefix first), then the built-in table. Any thread.
    static std::optional<ModelPricing> lookup(const QString& model);
    // Replaces the user's rates; rows with an empty prefix are dropped. Any thread.
    static void installOverrides(const QList<std::pair<QString, ModelPricing>>& rows);
    static QList<std::pair<QString, ModelPricing>> overrideRates();
};

} // namespace kestrova::aiusage
