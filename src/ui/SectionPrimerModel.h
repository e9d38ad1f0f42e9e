#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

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

    // The sections the progression profile recorded as visited when it was loaded at launch. The app
    // installs it once progression exists; until then no section counts as visited.
    using VisitedProvider = std::function<QSet<QString>()>;
    static void setVisitedSectionsProvider(VisitedProvider provider);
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
