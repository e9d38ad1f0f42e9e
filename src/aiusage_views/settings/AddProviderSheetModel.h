#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::aiusage_views {

class ProviderAccountsModel;

// The add-provider sheet's state for one showing: kind, label, key, look-back days and the last error.
// The key can be written but never read back; it is handed to the provider accounts' add action and
// forgotten.
class AddProviderSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::aiusage_views::ProviderAccountsModel* accounts READ accounts WRITE setAccounts NOTIFY
                   accountsChanged)
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(int lookback READ lookback WRITE setLookback NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    // The key is with the keyring and it has not answered; the sheet stays open until it does.
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(QString namePlaceholder READ namePlaceholder NOTIFY changed)
    Q_PROPERTY(QString keyHelp READ keyHelp NOTIFY changed)
    Q_PROPERTY(QString adminKeysUrl READ adminKeysUrl NOTIFY changed)
    Q_PROPERTY(QString note READ note CONSTANT)
public:
    explicit AddProviderSheetModel(QObject* parent = nullptr);
    ~AddProviderSheetModel() override;

    ProviderAccountsModel* accounts() const { return accounts_; }
    void setAccounts(ProviderAccountsModel* accounts);
    int kindIndex() const { return kindIndex_; }
    void setKindIndex(int index);
    QString name() const { return name_; }
    void setName(const QString& name);
    int lookback() const { return lookback_; }
    void setLookback(int days);
    QString error() const { return error_; }
    bool canAdd() const;
    bool isSaving() const { return isSaving_; }
    QString namePlaceholder() const;
    QString keyHelp() const;
    QString adminKeysUrl() const;
    QString note() const;

    Q_INVOKABLE void setKey(const QString& key);
    // Checks the key's shape, then hands everything to the provider accounts' add action. True when the key
    // went to the keyring: `added` follows once the account is stored and the sheet should close. Otherwise,
    // or when the keyring refuses, `error` says why and every field is kept.
    Q_INVOKABLE bool add();
    // Every field back to its first value, the key forgotten.
    Q_INVOKABLE void reset();

signals:
    void accountsChanged();
    void changed();
    void added();

private:
    // The keyring's answer to add(); true when the sheet shows the refusal.
    bool settle(const QString& failure);

    QPointer<ProviderAccountsModel> accounts_;
    int kindIndex_ = 0;
    QString name_;
    QString key_;
    int lookback_ = 30;
    QString error_;
    bool isSaving_ = false;
    bool closedWhileSaving_ = false;
};

} // namespace kestrova::aiusage_views
