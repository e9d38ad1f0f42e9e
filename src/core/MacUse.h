#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

namespace kestrova::core {

// A gadget rather than Q_NAMESPACE: a namespace can carry only one meta-object, and core is shared.
struct MacUseMeta {
    Q_GADGET
public:
    // What the user says the computer is used for; stored as the case name.
    enum class MacUse { everyday, music, visual, code, trading, games, office };
    Q_ENUM(MacUse)
};
using MacUse = MacUseMeta::MacUse;

QString toString(MacUse use);
std::optional<MacUse> macUseFromString(const QString& text);

inline size_t qHash(MacUse use, size_t seed = 0) { return ::qHash(static_cast<int>(use), seed); }

} // namespace kestrova::core
