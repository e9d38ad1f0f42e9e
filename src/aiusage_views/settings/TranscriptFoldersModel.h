#pragma once

#include "aiusage/TranscriptSource.h"
#include "aiusage_views/settings/SettingsStatus.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kestrova::aiusage_views {

class AIUsageSettingsView;

// The transcript folders group: the folders the ledger reads, with each one's format and status.
class TranscriptFoldersModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The AI usage settings make their groups.")
    // Where the folder picker starts.
    Q_PROPERTY(QUrl homeFolder READ homeFolder CONSTANT)
    Q_PROPERTY(QString transcriptHelp READ transcriptHelp CONSTANT)
    Q_PROPERTY(QStringList formatNames READ formatNames CONSTANT)
    // {id, name, path, formatIndex, isEnabled, isBuiltIn, statusText, statusSymbol, statusTone}
    Q_PROPERTY(QVariantList sourceRows READ sourceRows NOTIFY changed)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)

public:
    static SettingsStatus sourceStatus(const std::optional<aiusage::TranscriptSourceStats>& stats,
                                       bool isEnabled);
    // "~" in place of the home folder at the start of the path.
    static QString displayPath(const QString& path, const QString& home);

    explicit TranscriptFoldersModel(AIUsageSettingsView& settings);

    QUrl homeFolder() const;
    QString transcriptHelp() const;
    QStringList formatNames() const;
    QVariantList sourceRows() const;
    bool isScanning() const;

    // A url of a folder chosen in the picker; nothing happens for an empty one.
    Q_INVOKABLE void addFolder(const QUrl& folder);
    Q_INVOKABLE void setSourceEnabled(const QString& id, bool isEnabled);
    Q_INVOKABLE void setSourceFormat(const QString& id, int formatIndex);
    Q_INVOKABLE void removeSource(const QString& id);

signals:
    void changed();

private:
    const aiusage::TranscriptSource* source(const QString& id) const;

    AIUsageSettingsView& settings_;
};

} // namespace kestrova::aiusage_views
