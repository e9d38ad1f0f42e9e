#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace kestrova::aiusage {

class UsageSourceStore;

// The provider usage-report poller. Not built yet: a refresh fetches nothing.
class ProviderUsageMonitor : public QObject {
    Q_OBJECT
public:
    explicit ProviderUsageMonitor(UsageSourceStore& sources, QObject* parent = nullptr);

    // Refreshes at once, then every `seconds`.
    void start(double seconds);
    void refresh(std::function<void()> done = {});

    // The refresh timer; absent until started and after the container stops it.
    QTimer* timer() const { return timer_.get(); }
    void invalidateTimer() { timer_.reset(); }

private:
    UsageSourceStore& sources_;  // not owned
    std::unique_ptr<QTimer> timer_;
};

} // namespace kestrova::aiusage
