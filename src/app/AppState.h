#pragma once

#include "app/NavItem.h"

#include <QObject>
#include <QString>
#include <optional>

namespace kestrova::app {

// The dashboard's navigation: the selected section (never absent) and an application handed to the
// uninstaller.
class AppState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString selection READ selectionName WRITE setSelectionName NOTIFY selectionChanged)
    // Written empty by the uninstaller page when it takes the app over.
    Q_PROPERTY(QString uninstallTarget READ uninstallTargetText WRITE setUninstallTargetText NOTIFY uninstallTargetChanged)
public:
    explicit AppState(QObject* parent = nullptr);

    NavItem selection() const { return selection_; }
    void setSelection(NavItem item);
    QString selectionName() const { return selection_.rawValue(); }
    // An unknown name leaves the selection as it is.
    void setSelectionName(const QString& raw);

    const std::optional<QString>& uninstallTarget() const { return uninstallTarget_; }
    void setUninstallTarget(std::optional<QString> path);
    QString uninstallTargetText() const { return uninstallTarget_.value_or(QString()); }
    // The empty text is none.
    void setUninstallTargetText(const QString& path) {
        setUninstallTarget(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
    }

signals:
    void selectionChanged();
    void uninstallTargetChanged();

private:
    NavItem selection_ = NavItem::rig;
    std::optional<QString> uninstallTarget_;
};

} // namespace kestrova::app
