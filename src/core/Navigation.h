#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace kestrova::core {

// Where the dashboard is: the selected section, by its stored name, and an application handed to the
// uninstaller. The views below the app layer steer the dashboard through this type; the app layer knows
// the sections and says which names are real.
class Navigation : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString selection READ selectionName WRITE setSelectionName NOTIFY selectionChanged)
    // Written empty by the uninstaller page when it takes the app over.
    Q_PROPERTY(QString uninstallTarget READ uninstallTargetText WRITE setUninstallTargetText NOTIFY uninstallTargetChanged)
public:
    // `sections` are the names a selection may take; the first is the one selected at the start.
    explicit Navigation(QStringList sections, QObject* parent = nullptr);

    QString selectionName() const { return selection_; }
    // An unknown name leaves the selection as it is, and is logged: a caller asked for a section that
    // does not exist.
    void setSelectionName(const QString& name);
    bool isSection(const QString& name) const { return sections_.contains(name); }

    // The empty text is none.
    QString uninstallTargetText() const { return uninstallTarget_; }
    void setUninstallTargetText(const QString& path);

signals:
    void selectionChanged();
    void uninstallTargetChanged();

private:
    QStringList sections_;
    QString selection_;
    QString uninstallTarget_;
};

} // namespace kestrova::core
