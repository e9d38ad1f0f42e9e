#pragma once

#include "aiusage/TranscriptRoot.h"

#include <QList>
#include <QObject>

namespace kestrova::core {
class UserDefaults;
}

namespace kestrova::aiusage {

// The AI usage settings. Not built yet: it offers the built-in transcript folder only and stores nothing.
class UsageSourceStore : public QObject {
    Q_OBJECT
public:
    explicit UsageSourceStore(core::UserDefaults& defaults, QObject* parent = nullptr);

    // One root per enabled transcript source, in source order.
    QList<TranscriptRoot> transcriptRoots() const { return roots_; }
    void setTranscriptRoots(QList<TranscriptRoot> roots) { roots_ = std::move(roots); }

private:
    core::UserDefaults& defaults_;
    QList<TranscriptRoot> roots_;
};

} // namespace kestrova::aiusage
