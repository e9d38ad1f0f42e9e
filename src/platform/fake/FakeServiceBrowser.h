#pragma once

#include "platform/ServiceBrowser.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace kestrova::platform::fake {

// Browses a set the test edits: `list` replaces a type's set and tells its live browses, `fail` reports a
// loss. Browses started for each type are counted.
class FakeServiceBrowser final : public ServiceBrowser {
public:
    std::unique_ptr<ServiceBrowse> browse(const QString& type,
                                          std::function<void(const QList<BrowsedService>&)> changed,
                                          std::function<void(const QString&)> failed) override {
        auto entry = std::make_shared<Entry>(Entry{type, std::move(changed), std::move(failed)});
        live_.append(entry);
        started_.append(type);
        return std::make_unique<Handle>(this, entry);
    }

    void list(const QString& type, const QList<BrowsedService>& services) {
        const auto live = live_;
        for (const auto& entry : live)
            if (entry->type == type && entry->changed) entry->changed(services);
    }
    void fail(const QString& type, const QString& message) {
        const auto live = live_;
        for (const auto& entry : live)
            if (entry->type == type && entry->failed) entry->failed(message);
    }
    int liveCount() const { return live_.size(); }
    QStringList started() const { return started_; }

    static BrowsedService service(const QString& name, const QString& type, bool local = false) {
        return {name, type, QStringLiteral("local"), 1, 0, local};
    }

private:
    struct Entry {
        QString type;
        std::function<void(const QList<BrowsedService>&)> changed;
        std::function<void(const QString&)> failed;
    };
    struct Handle final : ServiceBrowse {
        Handle(FakeServiceBrowser* owner, std::shared_ptr<Entry> entry) : owner(owner), entry(std::move(entry)) {}
        ~Handle() override { owner->live_.removeOne(entry); }
        FakeServiceBrowser* owner;
        std::shared_ptr<Entry> entry;
    };
    QList<std::shared_ptr<Entry>> live_;
    QStringList started_;
};

// Resolves names from a table, on the next turn of the event loop; a name not in it resolves to nothing.
class FakeServiceResolver final : public ServiceResolver {
public:
    void resolve(const BrowsedService& service, int, QObject* context,
                 std::function<void(std::optional<ResolvedService>)> done) override {
        std::optional<ResolvedService> result;
        if (auto it = table.constFind(service.name); it != table.constEnd()) result = *it;
        QTimer::singleShot(0, context, [done = std::move(done), result] { done(result); });
    }

    QHash<QString, ResolvedService> table;
};

} // namespace kestrova::platform::fake
