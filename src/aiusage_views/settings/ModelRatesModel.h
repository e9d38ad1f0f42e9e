#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kestrova::aiusage_views {

class AIUsageSettingsView;

// The model rates group: the user's own prices, the models in use that have none, and the editor.
class ModelRatesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The AI usage settings make their groups.")
    // {id, prefix, priceText}
    Q_PROPERTY(QVariantList rateRows READ rateRows NOTIFY changed)
    Q_PROPERTY(QStringList unratedModels READ unratedModels NOTIFY changed)
    Q_PROPERTY(QString unratedText READ unratedText NOTIFY changed)
    Q_PROPERTY(QString ratePrefix READ ratePrefix WRITE setRatePrefix NOTIFY rateEditorChanged)
    Q_PROPERTY(QString rateInput READ rateInput WRITE setRateInput NOTIFY rateEditorChanged)
    Q_PROPERTY(QString rateOutput READ rateOutput WRITE setRateOutput NOTIFY rateEditorChanged)
    Q_PROPERTY(bool canSetRate READ canSetRate NOTIFY rateEditorChanged)
    Q_PROPERTY(QString rateError READ rateError NOTIFY rateEditorChanged)

public:
    static inline const QString rateParseError =
        QStringLiteral("Rates must be numbers, in dollars per million tokens.");

    // "$" removed, "," read as ".", blanks trimmed; empty is 0; otherwise a whole C-locale finite number.
    static std::optional<double> parseRate(const QString& text);
    // Distinct, without a price, never "unknown", sorted.
    static QStringList unratedModelsFor(const QStringList& ledgerModels, const QStringList& providerModels);

    explicit ModelRatesModel(AIUsageSettingsView& settings);

    QVariantList rateRows() const;
    QStringList unratedModels() const;
    QString unratedText() const;
    QString ratePrefix() const { return ratePrefix_; }
    QString rateInput() const { return rateInput_; }
    QString rateOutput() const { return rateOutput_; }
    void setRatePrefix(const QString& text);
    void setRateInput(const QString& text);
    void setRateOutput(const QString& text);
    bool canSetRate() const;
    QString rateError() const { return rateError_.value_or(QString()); }

    Q_INVOKABLE void fillRateEditor(const QString& model);
    // True when the rate was stored (the editor is then emptied).
    Q_INVOKABLE bool setRate();
    Q_INVOKABLE void removeRate(const QString& id);

signals:
    void changed();
    void rateEditorChanged();

private:
    AIUsageSettingsView& settings_;
    QString ratePrefix_, rateInput_, rateOutput_;
    std::optional<QString> rateError_;
};

} // namespace kestrova::aiusage_views
