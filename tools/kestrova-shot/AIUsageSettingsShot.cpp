#include "AIUsageSettingsShot.h"

#include "ShotDashboard.h"

#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/UsageSourceStore.h"
#include "app/AppServices.h"
#include "app/NavItem.h"
#include "core/UserDefaults.h"
#include "platform/Port.h"
#include "platform/fake/FakeSecretStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

namespace kestrova::shot {
namespace {

QQuickItem* findNamed(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findNamed(child, name)) return found;
    return nullptr;
}

void write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text);
}

} // namespace

QImage renderAIUsageSettings(ShotOptions& options, bool sheet) {
    QTemporaryDir base(QDir::currentPath() + QStringLiteral("/aiusage-settings-shot-XXXXXX"));
    if (!base.isValid()) return {};
    auto secrets = std::make_shared<platform::fake::FakeSecretStore>();
    platform::installPort<platform::SecretStore>(secrets);

    // A small corpus from the ledger's generator, read as the agent's own format.
    const QString corpus = base.path() + QStringLiteral("/claude");
    QProcess generator;
    generator.start(QStringLiteral("python3"), {QStringLiteral(KESTROVA_LEDGER_GENERATOR),
                                                corpus, QStringLiteral("--mib"), QStringLiteral("0.3"),
                                                QStringLiteral("--projects"), QStringLiteral("4")});
    generator.waitForFinished(60000);
    // Another agent's lines in the generic format, with models the price table does not know (one of
    // them markup, drawn as its characters).
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    QByteArray generic;
    for (const char* model : {"gemini-2.5-pro", "mistral-large-2411", "<b>x</b>"})
        generic += "{\"model\":\"" + QByteArray(model) + "\",\"timestamp\":\"" + now.toUtf8() +
                   "\",\"usage\":{\"prompt_tokens\":1200,\"completion_tokens\":300}}\n";
    write(base.path() + QStringLiteral("/harness/run-1.jsonl"), generic);
    // Files without any usage, and a folder that goes away once listed.
    for (int i = 0; i < 3; ++i)
        write(base.path() + QStringLiteral("/codex/rollout-%1.jsonl").arg(i), "{\"type\":\"session_meta\"}\n");
    QDir().mkpath(base.path() + QStringLiteral("/old-agent"));

    // The services read the agreement's state when they are built, which happens below.
    passDashboardGates();
    core::UserDefaults& defaults = core::UserDefaults::standard();
    defaults.setValue(QStringLiteral("aiDailyBudget"), 5.0);
    defaults.setValue(QStringLiteral("aiMonthlyBudget"), 200.0);
    defaults.setValue(QStringLiteral("aiBudgetWarnPercent"), 85.0);

    app::AppServices& services = app::AppServices::shared();
    aiusage::UsageSourceStore& store = services.sources();
    using aiusage::TranscriptFormat;
    store.addFolder(QUrl::fromLocalFile(corpus), QStringLiteral("Claude Code (generated)"), TranscriptFormat::claudeCode);
    store.addFolder(QUrl::fromLocalFile(base.path() + QStringLiteral("/harness")), std::nullopt, TranscriptFormat::generic);
    store.addFolder(QUrl::fromLocalFile(base.path() + QStringLiteral("/codex")), std::nullopt, TranscriptFormat::automatic);
    store.addFolder(QUrl::fromLocalFile(base.path() + QStringLiteral("/old-agent")), std::nullopt, TranscriptFormat::automatic);
    QDir(base.path() + QStringLiteral("/old-agent")).removeRecursively();
    store.upsertRate(QStringLiteral("gpt-5"), 1.25, 10);
    const QString key = QStringLiteral("sk-ant-admin01-abcdefghijklmnopqrstuvwxyz");
    store.addProvider(aiusage::ProviderKind::anthropic, QStringLiteral("Acme engineering"), key, 30);
    store.addProvider(aiusage::ProviderKind::openai, QStringLiteral("Research org"), QStringLiteral("sk-admin-abcdefghijklmnopqrstuvwxyz"), 14);
    // The last account's key never reached the keyring. The saves run on the secrets thread: each is
    // waited for, so the switch holds for that save alone.
    const auto waitForKeyring = [&store] {
        while (store.isWaitingForKeyring()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    waitForKeyring();
    secrets->dropSaves = true;
    store.addProvider(aiusage::ProviderKind::anthropic, QStringLiteral("Old console"), key, 7);
    waitForKeyring();
    secrets->dropSaves = false;

    services.providerUsage().setFetcher([](const aiusage::ProviderAccount& account, const QString&, QObject*,
                                           std::function<void(aiusage::ProviderUsageClient::Result)> done) {
        using Kind = aiusage::ProviderUsageClient::Failure::Kind;
        if (account.kind == aiusage::ProviderKind::openai) {
            done({std::nullopt, aiusage::ProviderUsageClient::Failure{Kind::unauthorised, 401, std::nullopt}, std::nullopt});
            return;
        }
        aiusage::ProviderUsageSnapshot s;
        s.accountID = account.id;
        s.kind = account.kind;
        s.accountName = account.name;
        s.fetchedAt = QDateTime::currentDateTime();
        const QDateTime today = QDate::currentDate().startOfDay();
        s.daily = {{today, 180000, 42000, 900000, 60000, 3.4}};
        s.byModel = {{QStringLiteral("claude-sonnet-4-5"), 150000, 40000, 900000, 60000, 3.4},
                     {QStringLiteral("claude-3-haiku-20240307"), 30000, 2000, 0, 0, 0}};
        done({s, std::nullopt, std::nullopt});
    });

    return renderDashboardSection(app::NavItem::settings, options, [sheet](app::AppServices& services, QQuickWindow* window) {
        services.reloadUsageSources();
        // Scrolled so the AI Usage group heads the window.
        QQuickItem* view = findNamed(window->contentItem(), QStringLiteral("preferencesView"));
        QQuickItem* group = findNamed(view, QStringLiteral("aiUsageSettings"));
        auto* flickable = view ? view->property("contentItem").value<QQuickItem*>() : nullptr;
        if (group && flickable) {
            const QPointF at = group->mapToItem(flickable->property("contentItem").value<QQuickItem*>(), QPointF(0, 0));
            flickable->setProperty("contentY", std::max(0.0, at.y() - 40));
        }
        if (!sheet || !group) return;
        if (auto* model = group->property("model").value<QObject*>())
            if (auto* providers = model->property("providers").value<QObject*>())
                providers->setProperty("isAddingProvider", true);
        // Once it is shown (showing empties it), a key in the other provider's form, so it shows its rejection.
        QTimer::singleShot(400, window, [window] {
            QQuickItem* field = findNamed(window->contentItem(), QStringLiteral("keyField"));
            QQuickItem* add = findNamed(window->contentItem(), QStringLiteral("addButton"));
            if (!field || !add) return;
            QMetaObject::invokeMethod(field, "insert", Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("sk-proj-abcdefghijklmnopqrstu")));
            QMetaObject::invokeMethod(field, "textEdited");
            QMetaObject::invokeMethod(add, "clicked");
        });
    });
}

} // namespace kestrova::shot
