#pragma once

#include "aiusage/ProviderAccount.h"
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
    // The provider accounts the user connected; none until the settings are built.
    QList<ProviderAccount> providers() const { return providers_; }
    void setProviders(QList<ProviderAccount> providers) { providers_ = std::move(providers); }

private:
    core::UserDefaults& defaults_;
    QList<TranscriptRoot> roots_;
    QList<ProviderAccount> providers_;
};

} // namespace kestrova::aiusage
