#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace kestrova::ui {

// Whether the plain-language card of a section shows: while "explainInPlainLanguage" is on, for sections
// not visited before this launch, until the user hides it.
class SectionPrimerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation WRITE setExplanation NOTIFY changed)
    Q_PROPERTY(bool explaining READ explaining NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
public:
    explicit SectionPrimerModel(QObject* parent = nullptr);
    ~SectionPrimerModel() override;

    // The sections the progression profile recorded as visited when it was loaded at launch, or nothing
    // while the profile is not loaded yet: no primer shows until it is, so a visited section never
    // flashes one. Without a provider no section counts as visited.
    using VisitedProvider = std::function<std::optional<QSet<QString>>()>;
    static void setVisitedSectionsProvider(VisitedProvider provider);
    // The provider's answer changed (the profile was loaded): every live primer decides again.
    static void visitedSectionsChanged();
    // Forget the hidden primers (tests only: in the program they stay hidden until it quits).
    static void resetDismissedSections();

    QString section() const { return section_; }
    void setSection(const QString& section);
    QString explanation() const { return explanation_; }
    void setExplanation(const QString& text);
    bool explaining() const;
    bool shown() const;

    // Hide the current section's primer for the rest of this run, in every window.
    Q_INVOKABLE void dismiss();

    static constexpr const char* closeHelp = "Hide this. It won't come back.";

signals:
    void changed();

private:
    QString section_, explanation_;
};

} // namespace kestrova::ui
