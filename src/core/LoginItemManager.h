#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace kestrova::core {

// Whether the program opens at login. Creation only reads the status; setEnabled registers or unregisters,
// and a failure only sets lastError while isEnabled keeps following the real status.
class LoginItemManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)

public:
    explicit LoginItemManager(QObject* parent = nullptr);

    bool isEnabled() const { return isEnabled_; }
    std::optional<QString> lastError() const { return lastError_; }
    QString lastErrorText() const { return lastError_.value_or(QString()); }

    Q_INVOKABLE void setEnabled(bool on);

signals:
    void isEnabledChanged();
    void lastErrorChanged();

private:
    void refresh();

    bool isEnabled_ = false;
    std::optional<QString> lastError_;
};

} // namespace kestrova::core
