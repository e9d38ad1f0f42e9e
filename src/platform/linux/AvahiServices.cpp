// DNS-SD through avahi-daemon: one client per process on the main thread's event loop, taken up again
// whenever the daemon comes (back); advertisements, browses and resolves on it.
#include "platform/ServiceBrowser.h"
#include "platform/ServicePublisher.h"
#include "platform/linux/AvahiQtPoll.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <netinet/in.h>

namespace kestrova::platform {
namespace {

class AvahiConnection;

// Something that lives on the client and is remade each time the daemon is (re)reached.
class ClientUser {
public:
    virtual ~ClientUser() = default;
    // Called when the client changes to running, or directly from add when it already runs.
    virtual void clientRunning(AvahiClient* client) = 0;
    // The daemon is gone or not there yet. `ownsObjects`: what was made on the client is still to be freed
    // by its maker; otherwise the client frees it with itself.
    virtual void clientLost(const QString& why, bool ownsObjects) = 0;
};

// Owns the process's Avahi client and tells its registered users when the daemon is reached or
// lost. State changes arrive through stateChanged, which updates the shared flags first and then
// notifies the users. After a failure the client is replaced and the users rebuild their objects
// on the new one.
class AvahiConnection final : public QObject {
public:
    static AvahiConnection& instance() {
        // The application object is the parent and deletes the connection; the guarded pointer
        // then turns null instead of dangling, and a later call makes a new one.
        static QPointer<AvahiConnection> connection;
        if (!connection) connection = new AvahiConnection(QCoreApplication::instance());
        return *connection;
    }

    ~AvahiConnection() override {
        users_.clear();
        if (client_) avahi_client_free(client_);
    }

    AvahiClient* runningClient() const { return running_ ? client_ : nullptr; }
    QString lostText() const { return lostText_; }
    // Moves on each loss, so a resolve made before it leaves its resolver to the client.
    int generation() const { return generation_; }

    // A running client is handed over before add returns, so a user must have its members ready
    // when it registers itself in its constructor. Otherwise a known loss is reported on a later
    // turn.
    void add(ClientUser* user) {
        users_.append(user);
        if (running_)
            user->clientRunning(client_);
        else
            QTimer::singleShot(0, this, [this, user] {
                // Checked again because the daemon may have come, or the user may have been
                // removed, before this turn.
                if (!running_ && !lostText_.isEmpty() && users_.contains(user)) user->clientLost(lostText_, true);
            });
    }
    void remove(ClientUser* user) { users_.removeOne(user); }

private:
    explicit AvahiConnection(QObject* parent) : QObject(parent) { connectClient(); }

    void connectClient() {
        int error = 0;
        // NO_FAIL: without a daemon the client waits in the connecting state and takes it up when it starts.
        client_ = avahi_client_new(linux_::qtAvahiPoll(), AVAHI_CLIENT_NO_FAIL, &AvahiConnection::stateChanged,
                                   this, &error);
        // Creation failed outright: no client exists, and this text is what users added later are
        // told.
        if (!client_) lostText_ = QString::fromUtf8(avahi_strerror(error));
    }

    static void stateChanged(AvahiClient* client, AvahiClientState state, void* userdata) {
        auto* self = static_cast<AvahiConnection*>(userdata);
        if (!self->client_) self->client_ = client;  // called from inside avahi_client_new
        switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
            // Repeated running reports are ignored. The flag is set before the loop, so a user
            // added during it is served by add and, not being in the copy, is not notified twice.
            if (!self->running_) {
                self->running_ = true;
                for (ClientUser* user : QList<ClientUser*>(self->users_)) user->clientRunning(client);
            }
            break;
        case AVAHI_CLIENT_CONNECTING:
            // The client itself survives here, so its users still have to free what they made on
            // it.
            self->lose(QString::fromUtf8(avahi_strerror(AVAHI_ERR_NO_DAEMON)), true);
            break;
        case AVAHI_CLIENT_FAILURE: {
            // This client will be freed together with its objects, so users just drop their
            // pointers.
            self->lose(QString::fromUtf8(avahi_strerror(avahi_client_errno(client))), false);
            // A lost daemon ends this client; a new one waits for the daemon to come back.
            QTimer::singleShot(0, self, [self] {
                // Deferred to a later turn so that the client is not freed while its own callback
                // is on the stack.
                if (self->client_) avahi_client_free(self->client_);
                self->client_ = nullptr;
                self->connectClient();
            });
            break;
        }
        default:
            break;
        }
    }

    // State is updated before the users hear of the loss, so one that asks for the running client
    // from its callback gets null. The loop walks a copy because callbacks may add or remove
    // users.
    void lose(const QString& why, bool ownsObjects) {
        lostText_ = why;
        running_ = false;
        ++generation_;
        for (ClientUser* user : QList<ClientUser*>(users_)) user->clientLost(why, ownsObjects);
    }

    AvahiClient* client_ = nullptr;
    bool running_ = false;
    QString lostText_;
    QList<ClientUser*> users_;
    int generation_ = 0;
};

// One advertised service. It is published when the client runs, dropped when the daemon is lost
// and published again on its return, under the last name it took.
class AvahiAdvertisement final : public ServiceAdvertisement, public ClientUser {
public:
    AvahiAdvertisement(const ServiceOffer& offer, std::function<void(const QString&)> failed)
        : offer_(offer), name_(offer.name), failed_(std::move(failed)), connection_(&AvahiConnection::instance()) {
        connection_->add(this);
    }
    ~AvahiAdvertisement() override {
        if (connection_) connection_->remove(this);
        if (group_) avahi_entry_group_free(group_);
    }

    void clientRunning(AvahiClient* client) override {
        if (!group_) group_ = avahi_entry_group_new(client, &AvahiAdvertisement::groupChanged, this);
        if (!group_) {
            report(QString::fromUtf8(avahi_strerror(avahi_client_errno(client))));
            return;
        }
        publish();
    }
    void clientLost(const QString& why, bool ownsObjects) override {
        // The group is made again when the daemon returns.
        if (group_ && ownsObjects) avahi_entry_group_free(group_);
        group_ = nullptr;
        report(why);
    }

private:
    void publish() {
        for (int attempt = 0; attempt < 32; ++attempt) {
            const QByteArray name = name_.toUtf8();
            const QByteArray type = offer_.type.toUtf8();
            // Interface and protocol are left open, the null domain and host take the daemon's
            // defaults, and the last null ends the list of text records.
            const int result = avahi_entry_group_add_service(group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                             AvahiPublishFlags(0), name.constData(),
                                                             type.constData(), nullptr, nullptr, offer_.port,
                                                             nullptr);
            // A clash with a service on this same computer shows here at once; one with another
            // computer arrives later in groupChanged.
            if (result == AVAHI_ERR_COLLISION) {
                rename();
                continue;
            }
            // Adding only fills the group; the commit registers it. The commit is skipped when
            // adding failed, and the two failures keep their error in different places: the result
            // itself or the client.
            if (result < 0 || avahi_entry_group_commit(group_) < 0) {
                report(QString::fromUtf8(avahi_strerror(result < 0 ? result
                                                                   : avahi_client_errno(avahi_entry_group_get_client(group_)))));
            }
            return;
        }
    }
    void rename() {
        // Avahi returns a new string that must go back through avahi_free. "Desk" becomes "Desk
        // #2", then "Desk #3".
        char* next = avahi_alternative_service_name(name_.toUtf8().constData());
        name_ = QString::fromUtf8(next);
        avahi_free(next);
    }
    void report(const QString& why) {
        if (failed_) failed_(why);
    }

    static void groupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata) {
        auto* self = static_cast<AvahiAdvertisement*>(userdata);
        if (!self->group_) self->group_ = group;  // called from inside avahi_entry_group_new
        if (state == AVAHI_ENTRY_GROUP_COLLISION) {
            // Another computer holds the name: take the next alternative, as the daemon suggests.
            self->rename();
            // Empties the group so that the service can be added under its new name; the same
            // group is then filled and committed again.
            avahi_entry_group_reset(group);
            self->publish();
        } else if (state == AVAHI_ENTRY_GROUP_FAILURE) {
            self->report(QString::fromUtf8(avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(group)))));
        }
    }

    ServiceOffer offer_;
    // Starts as the offered name and moves on with each collision; it is not set back when the
    // daemon returns.
    QString name_;
    std::function<void(const QString&)> failed_;
    QPointer<AvahiConnection> connection_;
    AvahiEntryGroup* group_ = nullptr;
};

class AvahiPublisher final : public ServicePublisher {
public:
    std::unique_ptr<ServiceAdvertisement> advertise(const ServiceOffer& offer,
                                                    std::function<void(const QString&)> failed) override {
        return std::make_unique<AvahiAdvertisement>(offer, std::move(failed));
    }
};

// One running browse. Events from Avahi change the set, and a timer hands the whole set to the
// caller; when the daemon comes back after a loss, the set is rebuilt from nothing.
class AvahiBrowse final : public ServiceBrowse, public ClientUser {
public:
    AvahiBrowse(QString type, std::function<void(const QList<BrowsedService>&)> changed,
                std::function<void(const QString&)> failed)
        : type_(std::move(type)), changed_(std::move(changed)), failed_(std::move(failed)),
          connection_(&AvahiConnection::instance()) {
        // Set up before registering, because add may start the browser at once.
        deliver_.setSingleShot(true);
        QObject::connect(&deliver_, &QTimer::timeout, [this] {
            if (changed_) changed_(set_);
        });
        connection_->add(this);
    }
    ~AvahiBrowse() override {
        if (connection_) connection_->remove(this);
        if (browser_) avahi_service_browser_free(browser_);
    }

    void clientRunning(AvahiClient* client) override {
        // The new browser reports existing services again as new, so entries kept from before the
        // loss could linger after their service had gone.
        set_.clear();
        const QByteArray type = type_.toUtf8();
        browser_ = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type.constData(), nullptr,
                                             AvahiLookupFlags(0), &AvahiBrowse::event, this);
        if (!browser_) {
            const QString why = QString::fromUtf8(avahi_strerror(avahi_client_errno(client)));
            // Deferred since this can run inside the constructor, before the caller holds the
            // browse. With the timer as context, the report is dropped if the browse is destroyed
            // first.
            QTimer::singleShot(0, &deliver_, [this, why] {
                if (failed_) failed_(why);
            });
        }
    }
    void clientLost(const QString& why, bool ownsObjects) override {
        if (browser_ && ownsObjects) avahi_service_browser_free(browser_);
        browser_ = nullptr;
        if (failed_) failed_(why);
    }

private:
    static void event(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                      AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                      AvahiLookupResultFlags flags, void* userdata) {
        auto* self = static_cast<AvahiBrowse*>(userdata);
        switch (event) {
        case AVAHI_BROWSER_NEW:
        case AVAHI_BROWSER_REMOVE: {
            BrowsedService service{QString::fromUtf8(name), QString::fromUtf8(type), QString::fromUtf8(domain),
                                   interface, protocol, (flags & AVAHI_LOOKUP_RESULT_OUR_OWN) != 0};
            if (event == AVAHI_BROWSER_NEW) {
                if (!self->set_.contains(service)) self->set_.append(service);
            } else {
                service.local = false;
                // The interface and protocol must match too, so a service lost over IPv4 keeps an
                // entry it has for IPv6.
                self->set_.removeIf([&](const BrowsedService& s) {
                    return s.name == service.name && s.interfaceIndex == interface && s.protocol == protocol;
                });
            }
            // The whole set once a burst of changes has settled.
            self->deliver_.start(50);
            break;
        }
        case AVAHI_BROWSER_FAILURE: {
            const QString why =
                QString::fromUtf8(avahi_strerror(avahi_client_errno(avahi_service_browser_get_client(browser))));
            if (self->failed_) self->failed_(why);
            break;
        }
        case AVAHI_BROWSER_ALL_FOR_NOW:
            // The first listing is complete: deliver on the next turn, even when the set is empty,
            // so the caller learns that nothing was found.
            self->deliver_.start(0);
            break;
        case AVAHI_BROWSER_CACHE_EXHAUSTED:
            break;
        }
    }

    QString type_;
    std::function<void(const QList<BrowsedService>&)> changed_;
    std::function<void(const QString&)> failed_;
    QPointer<AvahiConnection> connection_;
    AvahiServiceBrowser* browser_ = nullptr;
    QList<BrowsedService> set_;
    // Restarted by each change, so events at 0, 30 and 60 ms lead to one delivery at about 110 ms.
    QTimer deliver_;
};

class AvahiBrowser final : public ServiceBrowser {
public:
    std::unique_ptr<ServiceBrowse> browse(const QString& type,
                                          std::function<void(const QList<BrowsedService>&)> changed,
                                          std::function<void(const QString&)> failed) override {
        return std::make_unique<AvahiBrowse>(type, std::move(changed), std::move(failed));
    }
};

// One resolve: ends at its first answer, failure or the budget, whichever is first.
class AvahiResolve final : public QObject {
public:
    AvahiResolve(QObject* context, std::function<void(std::optional<ResolvedService>)> done)
        : context_(context), done_(std::move(done)) {}
    ~AvahiResolve() override {
        // Started at generation 3 and now at 4 means the client was lost in between, so the
        // pointer may be dangling and is not touched.
        if (resolver_ && AvahiConnection::instance().generation() == generation_) avahi_service_resolver_free(resolver_);
    }

    void begin(const BrowsedService& service, int budgetMillis) {
        budget_.setSingleShot(true);
        connect(&budget_, &QTimer::timeout, this, [this] { finish(std::nullopt); });
        // The budget also ends a resolve whose resolver stays silent because its client was lost.
        budget_.start(budgetMillis);
        AvahiClient* client = AvahiConnection::instance().runningClient();
        generation_ = AvahiConnection::instance().generation();
        if (client) {
            const QByteArray name = service.name.toUtf8(), type = service.type.toUtf8(),
                             domain = service.domain.toUtf8();
            // Asks on the interface and protocol the service was found on, while the address may
            // be of either family; an empty domain becomes null, which stands for the default one.
            resolver_ = avahi_service_resolver_new(client, service.interfaceIndex, service.protocol, name.constData(),
                                                   type.constData(), domain.isEmpty() ? nullptr : domain.constData(),
                                                   AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), &AvahiResolve::event, this);
        }
        // Without a running client, or when creation failed, the resolve ends on the next turn
        // rather than waiting for the budget.
        if (!resolver_) QTimer::singleShot(0, this, [this] { finish(std::nullopt); });
    }

private:
    static void event(AvahiServiceResolver*, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
                      const char*, const char*, const char*, const char*, const AvahiAddress* address,
                      uint16_t port, AvahiStringList*, AvahiLookupResultFlags, void* userdata) {
        auto* self = static_cast<AvahiResolve*>(userdata);
        if (event != AVAHI_RESOLVER_FOUND || !address) {
            self->finish(std::nullopt);
            return;
        }
        QHostAddress host;
        if (address->proto == AVAHI_PROTO_INET) {
            host.setAddress(ntohl(address->data.ipv4.address));
        } else {
            host.setAddress(address->data.ipv6.address);
            // A link-local address is only reachable through the interface it was found on.
            if (host.isLinkLocal()) host.setScopeId(QString::number(interface));
        }
        self->finish(ResolvedService{host, port});
    }

    void finish(std::optional<ResolvedService> result) {
        // An answer and the budget may both come before the deferred deletion; the flag lets only
        // the first one report.
        if (finished_) return;
        finished_ = true;
        budget_.stop();
        // If the context is destroyed before the result is delivered, done is not called.
        if (context_ && done_) {
            // A later turn: the resolver is freed there, never inside its own callback.
            QTimer::singleShot(0, context_, [done = std::move(done_), result] { done(result); });
        }
        deleteLater();
    }

    QPointer<QObject> context_;
    std::function<void(std::optional<ResolvedService>)> done_;
    AvahiServiceResolver* resolver_ = nullptr;
    QTimer budget_;
    int generation_ = 0;
    bool finished_ = false;
};

class AvahiResolver final : public ServiceResolver {
public:
    void resolve(const BrowsedService& service, int budgetMillis, QObject* context,
                 std::function<void(std::optional<ResolvedService>)> done) override {
        // Nobody else owns the job: it deletes itself through finish, which the budget timer
        // reaches at the latest while the event loop runs.
        auto* job = new AvahiResolve(context, std::move(done));
        job->begin(service, budgetMillis);
    }
};

} // namespace

// The objects returned here hold no state of their own; what they start shares the one
// AvahiConnection.
std::shared_ptr<ServicePublisher> ServicePublisher::makeDefault() { return std::make_shared<AvahiPublisher>(); }
std::shared_ptr<ServiceBrowser> ServiceBrowser::makeDefault() { return std::make_shared<AvahiBrowser>(); }
std::shared_ptr<ServiceResolver> ServiceResolver::makeDefault() { return std::make_shared<AvahiResolver>(); }

} // namespace kestrova::platform
