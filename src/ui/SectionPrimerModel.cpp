/*
 * Decides whether a section's explanation card shows, from the stored preference, the sections
 * dismissed in this process and the sections a provider reports as visited. That state is shared
 * by the whole process, while each model holds just its own section and text. Models register
 * themselves in a live set, so a change to the shared state can be announced to each of them and
 * their views ask shown() again.
 */
#include "ui/SectionPrimerModel.h"

#include "core/UserDefaults.h"

namespace kestrova::ui {

namespace {

const QString kExplainKey = QStringLiteral("explainInPlainLanguage");

SectionPrimerModel::VisitedProvider& visitedProvider() {
    static SectionPrimerModel::VisitedProvider provider;
    return provider;
}

// Process-wide: the close button promises the primer won't come back, even in a re-made window.
QSet<QString>& dismissedSections() {
    static QSet<QString> sections;
    return sections;
}

// Every live primer, so hiding one section updates all windows.
QSet<SectionPrimerModel*>& livePrimers() {
    static QSet<SectionPrimerModel*> primers;
    return primers;
}

} // namespace

SectionPrimerModel::SectionPrimerModel(QObject* parent) : QObject(parent) {
    livePrimers().insert(this);
    connect(&core::UserDefaults::standard(), &core::UserDefaults::changed, this, [this](const QString& key) {
        // Changes to other preferences are ignored, as shown() does not depend on them.
        if (key == kExplainKey) emit changed();
    });
}

// Leaving the set here keeps the loops below from emitting on a destroyed object.
SectionPrimerModel::~SectionPrimerModel() { livePrimers().remove(this); }

void SectionPrimerModel::setVisitedSectionsProvider(VisitedProvider provider) {
    visitedProvider() = std::move(provider);
    visitedSectionsChanged();
}

void SectionPrimerModel::visitedSectionsChanged() {
    for (auto* p : livePrimers()) emit p->changed();
}

void SectionPrimerModel::resetDismissedSections() {
    dismissedSections().clear();
    for (auto* p : livePrimers()) emit p->changed();
}

void SectionPrimerModel::setSection(const QString& section) {
    if (section == section_) return;
    section_ = section;
    emit changed();
}

void SectionPrimerModel::setExplanation(const QString& text) {
    if (text == explanation_) return;
    explanation_ = text;
    emit changed();
}

bool SectionPrimerModel::explaining() const {
    // A preference that was never stored counts as on.
    return core::UserDefaults::standard().boolValue(kExplainKey).value_or(true);
}

bool SectionPrimerModel::shown() const {
    if (!explaining() || section_.isEmpty()) return false;
    if (dismissedSections().contains(section_)) return false;
    const auto& provider = visitedProvider();
    if (!provider) return true;
    const std::optional<QSet<QString>> visited = provider();
    // An empty optional means the visited sections are not known yet, so the card stays hidden; a
    // known but empty set shows it.
    return visited && !visited->contains(section_);
}

void SectionPrimerModel::dismiss() {
    if (section_.isEmpty()) return;
    dismissedSections().insert(section_);
    for (auto* p : livePrimers()) emit p->changed();
}

} // namespace kestrova::ui
