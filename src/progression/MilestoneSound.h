#pragma once

#include <QDateTime>
#include <QObject>
#include <optional>

namespace kestrova::core {
class UserDefaults;
}

namespace kestrova::progression {

// The milestone chime. Not built yet: it keeps the one-second spacing but plays no sound.
class MilestoneSound : public QObject {
    Q_OBJECT
public:
    explicit MilestoneSound(core::UserDefaults& defaults, QObject* parent = nullptr);

    void play();

private:
    core::UserDefaults& defaults_;
    std::optional<QDateTime> lastPlayed_;
};

} // namespace kestrova::progression
