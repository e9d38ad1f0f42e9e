#include "app/dashboard/DashboardHost.h"

#include "onboarding/OnboardingService.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/LegalService.h"
#include "app/UpdaterService.h"
#include "ui/appicon/AppIconProvider.h"
#include "app/dashboard/DashboardModel.h"
#include "app/dashboard/MenuCommands.h"
#include "app/dashboard/MonitorSurfaceModifier.h"
#include "app/dashboard/PreferencesLogic.h"
#include "aiusage_views/settings/AIUsageSettingsView.h"
#include "app/dashboard/ServiceEnvironment.h"
#include "core/MonitorCoordinator.h"
#include "core/SystemMonitor.h"
#include "onboarding/OnboardingService.h"
#include "progression/RigProgress.h"
#include "ui/KitSetup.h"
#include "ui/SectionPrimerModel.h"

#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace kestrova::app {
namespace {

// Off unless asked for (QT_LOGGING_RULES); end-to-end runs watch it to see the window come up.
const QLoggingCategory& dashboardLog() {
    static const QLoggingCategory category("com.vond.Kestrova.dashboard", QtWarningMsg);
    return category;
}

// Off unless asked for: one line per frame the window shows, which the watching-cost benchmark counts.
const QLoggingCategory& framesLog() {
    static const QLoggingCategory category("com.vond.Kestrova.frames", QtWarningMsg);
    return category;
}

} // namespace

void prepareRootEngine(QQmlEngine& engine) {
    ui::installKit(engine);
    appicon::installAppIcons(engine);
}

DashboardHost::DashboardHost(AppServices& services, QObject* appDelegate, QObject* parent)
    : QObject(parent), services_(services) {
    DashboardModel::Hooks hooks;
    hooks.isAccepted = [&services] { return services.legal().isAccepted(); };
    // Past the agreement the welcome shows until the guided first clean is done.
    hooks.didGuidedPass = [&services] { return services.onboarding().brief().didGuidedPass; };
    hooks.visitSection = [&services](const QString& section) { services.rig().visitSection(section); };
    hooks.applyPlan = [&services] { services.coordinator().apply(); };
    hooks.refresh = [&services] { services.monitor().refresh(); };
    hooks.isLoading = [&services] { return services.monitor().isLoading(); };
    hooks.accept = [&services] { services.legal().accept(); };
    model_ = std::make_unique<DashboardModel>(services.appState(), services.defaults(), std::move(hooks));
    connect(&services.legal(), &LegalService::isAcceptedChanged, model_.get(), &DashboardModel::reevaluateGate);
    connect(&services.onboarding(), &onboarding::OnboardingService::briefChanged, model_.get(),
            &DashboardModel::reevaluateGate);
    connect(&services.monitor(), &core::SystemMonitor::isLoadingChanged, model_.get(),
            &DashboardModel::loadingChanged);

    preferences_ = std::make_unique<PreferencesLogic>(services.defaults(), &services.alerts());
    commands_ = std::make_unique<MenuCommands>(services.appState(), &services.updater());
    model_->setViewModels(preferences_.get(), commands_.get());
    environment_ = std::make_unique<ServiceEnvironment>(ServiceEnvironment::from(services), appDelegate);

    connect(&services.updater(), &UpdaterService::checkFinished, this, &DashboardHost::tellUpdateResult);

    // The primer explains the sections not yet visited when the program started: the set the progression
    // record held when it was loaded. The window may be built before the record is read; the primers then
    // show nothing until it is, and decide once it arrives.
    ui::SectionPrimerModel::setVisitedSectionsProvider([&services]() -> std::optional<QSet<QString>> {
        if (!services.rig().isLoaded()) return std::nullopt;
        return services.rig().sectionsVisitedAtLaunch();
    });
    connect(&services.rig(), &progression::RigProgress::profileChanged, this,
            [] { ui::SectionPrimerModel::visitedSectionsChanged(); });

    // The AI usage settings ask the container to bring the ledger and the provider usage up to date.
    aiusage_views::AIUsageSettingsView::setContainerHooks(
        {[&services] { services.reloadUsageSources(); }, [&services] { services.refreshUsage(); }});

    MonitorSurfaceModifier::setDemandHook([&services](const QString& name, bool raise) {
        const auto surface = core::monitorSurfaceFromString(name);
        if (!surface) return;
        raise ? services.coordinator().raiseDemand(*surface) : services.coordinator().lowerDemand(*surface);
    });
}

DashboardHost::~DashboardHost() {
    // The views go before the models they bind to, and lower their demand while the services exist.
    engine_.reset();
    MonitorSurfaceModifier::setDemandHook({});
    aiusage_views::AIUsageSettingsView::setContainerHooks({});
    ui::SectionPrimerModel::setVisitedSectionsProvider({});
}

QQuickWindow* DashboardHost::window() {
    if (window_) return window_;
    if (engine_) return nullptr;
    engine_ = std::make_unique<QQmlApplicationEngine>();
    if (onWarnings) connect(engine_.get(), &QQmlEngine::warnings, this, onWarnings);
    prepareRootEngine(*engine_);
    engine_->setInitialProperties({{QStringLiteral("services"), QVariant::fromValue<QObject*>(environment_.get())},
                                   {QStringLiteral("dashboard"), QVariant::fromValue<QObject*>(model_.get())}});
    engine_->load(QUrl(QStringLiteral("qrc:/Kestrova/App/Main.qml")));
    const auto roots = engine_->rootObjects();
    window_ = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
    if (window_ && framesLog().isDebugEnabled())
        connect(window_, &QQuickWindow::frameSwapped, this, [] { qCDebug(framesLog) << "frame"; },
                Qt::DirectConnection);
    return window_;
}

void DashboardHost::tellUpdateResult(bool userInitiated) {
    UpdaterService& updater = services_.updater();
    const bool newer = updater.lastOutcome() == UpdaterService::Outcome::updateAvailable;
    // The silent daily check speaks up only when there is something new.
    if (!userInitiated && !newer) return;
    QMessageBox box(newer ? QMessageBox::Information : QMessageBox::NoIcon, QStringLiteral("Kestrova"),
                    updater.statusText(), QMessageBox::NoButton);
    QPushButton* open = newer ? box.addButton(QStringLiteral("Open Download Page"), QMessageBox::AcceptRole) : nullptr;
    box.addButton(newer ? QStringLiteral("Later") : QStringLiteral("OK"), QMessageBox::RejectRole);
    box.exec();
    if (open && box.clickedButton() == open) updater.openDownloadPage();
}

void DashboardHost::present() {
    QQuickWindow* w = window();
    if (!w) return;
    w->show();
    w->raise();
    w->requestActivate();
    qCDebug(dashboardLog).noquote() << "dashboard window shown";
}

} // namespace kestrova::app
