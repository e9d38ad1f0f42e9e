#include "aiusage_views/settings/TranscriptFoldersModel.h"

#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "aiusage_views/settings/AIUsageSettingsView.h"
#include "core/Formatters.h"
#include "core/Plural.h"

#include <QDir>
#include <QUuid>

namespace kestrova::aiusage_views {

SettingsStatus
TranscriptFoldersModel::sourceStatus(const std::optional<aiusage::TranscriptSourceStats>& stats,
                                     bool isEnabled) {
    if (stats) {
        if (!stats->exists)
            return {QStringLiteral("Folder not found"), QStringLiteral("exclamationmark.triangle"),
                    QStringLiteral("orange")};
        if (!stats->isReadable)
            return {QStringLiteral(
                        "Permission denied — Kestrova cannot read this folder. Check its permissions: your "
                        "user needs read and execute access to it and to every folder above it."),
                    QStringLiteral("lock"), QStringLiteral("orange")};
        if (stats->filesScanned > 0 && stats->recordsFound == 0)
            return {core::counted(stats->filesScanned, QStringLiteral("file")) +
                        QStringLiteral(" read, no token usage recognised"),
                    QStringLiteral("questionmark.circle"), QStringLiteral("orange")};
        if (stats->recordsFound > 0)
            return {core::formatCount(stats->recordsFound) + QStringLiteral(" turns from ") +
                        core::counted(stats->filesScanned, QStringLiteral("file")),
                    QStringLiteral("checkmark.circle"), QStringLiteral("secondary")};
    }
    if (isEnabled)
        return {QStringLiteral("No transcripts found yet."), QString(), QStringLiteral("tertiary")};
    return {};
}

QString TranscriptFoldersModel::displayPath(const QString& path, const QString& home) {
    if (home.isEmpty() || home == QLatin1String("/")) return path;
    if (path == home) return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
    return path;
}

TranscriptFoldersModel::TranscriptFoldersModel(AIUsageSettingsView& settings)
    : QObject(&settings), settings_(settings) {
    connect(&settings, &AIUsageSettingsView::changed, this, &TranscriptFoldersModel::changed);
}

QUrl TranscriptFoldersModel::homeFolder() const {
    return QUrl::fromLocalFile(QDir::homePath());
}

QString TranscriptFoldersModel::transcriptHelp() const {
    // Only what the two parsers read: the agent's own format, and lines that carry a usage object with
    // token counts under the common key names.
    return QStringLiteral("Token counts are read from the files agents write on this computer, so they are "
                          "exact. Kestrova knows "
                          "where Claude Code writes; add a folder for any other agent whose .jsonl lines "
                          "carry a token usage object "
                          "(input_tokens and output_tokens, prompt_tokens and completion_tokens, or a "
                          "usageMetadata block) and those "
                          "turns are counted too.");
}

QStringList TranscriptFoldersModel::formatNames() const {
    QStringList names;
    for (aiusage::TranscriptFormat format : aiusage::transcript_format::allCases)
        names.append(aiusage::transcript_format::displayName(format));
    return names;
}

QVariantList TranscriptFoldersModel::sourceRows() const {
    QVariantList rows;
    const aiusage::UsageSourceStore* sources = settings_.sources();
    const aiusage::TokenLedger* ledger = settings_.ledger();
    if (!sources) return rows;
    const QString home = QDir::homePath();
    for (const aiusage::TranscriptSource& source : sources->transcriptSources()) {
        std::optional<aiusage::TranscriptSourceStats> stats;
        if (ledger) {
            const auto it = ledger->sourceStats().constFind(source.id);
            if (it != ledger->sourceStats().cend()) stats = *it;
        }
        const SettingsStatus status = sourceStatus(stats, source.isEnabled);
        rows.append(QVariantMap{
            {QStringLiteral("id"), source.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("name"), source.name},
            {QStringLiteral("path"), displayPath(aiusage::expandTilde(source.path), home)},
            {QStringLiteral("formatIndex"), int(aiusage::transcript_format::allCases.indexOf(source.format))},
            {QStringLiteral("isEnabled"), source.isEnabled},
            {QStringLiteral("isBuiltIn"), source.isBuiltIn},
            {QStringLiteral("statusText"), status.text},
            {QStringLiteral("statusSymbol"), status.symbol},
            {QStringLiteral("statusTone"), status.tone},
        });
    }
    return rows;
}

bool TranscriptFoldersModel::isScanning() const {
    return settings_.ledger() && settings_.ledger()->isScanning();
}

const aiusage::TranscriptSource* TranscriptFoldersModel::source(const QString& id) const {
    const QUuid uuid = QUuid::fromString(id);
    if (!settings_.sources() || uuid.isNull()) return nullptr;
    for (const aiusage::TranscriptSource& s : settings_.sources()->transcriptSources())
        if (s.id == uuid) return &s;
    return nullptr;
}

void TranscriptFoldersModel::addFolder(const QUrl& folder) {
    if (!settings_.sources() || folder.isEmpty()) return;
    const auto error =
        settings_.sources()->addFolder(folder, std::nullopt, aiusage::TranscriptFormat::automatic);
    settings_.setAddError(error);
    if (!error) settings_.reloadSources();
}

void TranscriptFoldersModel::setSourceEnabled(const QString& id, bool isEnabled) {
    const aiusage::TranscriptSource* s = source(id);
    if (!s) return;
    settings_.sources()->setSourceEnabled(aiusage::TranscriptSource(*s), isEnabled);
    settings_.reloadSources();
}

void TranscriptFoldersModel::setSourceFormat(const QString& id, int formatIndex) {
    const aiusage::TranscriptSource* s = source(id);
    if (!s || formatIndex < 0 || formatIndex >= aiusage::transcript_format::allCases.size()) return;
    settings_.sources()->setSourceFormat(aiusage::TranscriptSource(*s),
                                         aiusage::transcript_format::allCases[formatIndex]);
    settings_.reloadSources();
}

void TranscriptFoldersModel::removeSource(const QString& id) {
    const aiusage::TranscriptSource* s = source(id);
    if (!s) return;
    settings_.sources()->removeSource(aiusage::TranscriptSource(*s));
    settings_.reloadSources();
}

} // namespace kestrova::aiusage_views
