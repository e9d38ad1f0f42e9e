/*
 * Checks when a section's primer is shown: explanations must be on, the section named, not
 * dismissed, and known not to have been visited earlier. Dismissals and the provider of visited
 * sections are static and shared by all models, while the explanation switch lives in the user
 * defaults. A change to any of these must therefore reach models that already exist.
 */
#include "QtPrinters.h"
#include "core/UserDefaults.h"
#include "ui/SectionPrimerModel.h"

#include <gtest/gtest.h>

#include <memory>

using kestrova::core::UserDefaults;
using kestrova::ui::SectionPrimerModel;

namespace {

// The state under test outlives each model, so it is reset both before and after every test;
// otherwise a dismissal in one test would hide primers in the next.
class SectionPrimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SectionPrimerModel::resetDismissedSections();
        SectionPrimerModel::setVisitedSectionsProvider([] { return QSet<QString>{"overview"}; });
        UserDefaults::standard().remove("explainInPlainLanguage");
    }
    void TearDown() override {
        SectionPrimerModel::setVisitedSectionsProvider({});
        SectionPrimerModel::resetDismissedSections();
        UserDefaults::standard().remove("explainInPlainLanguage");
    }

    static std::unique_ptr<SectionPrimerModel> primer(const QString& section) {
        auto p = std::make_unique<SectionPrimerModel>();
        p->setSection(section);
        return p;
    }
};

} // namespace

TEST_F(SectionPrimerTest, VisibilityMatrix) {
    auto p = primer("cpu");
    EXPECT_TRUE(p->shown()) << "explaining is on by default";
    p->setSection("overview");
    EXPECT_FALSE(p->shown()) << "visited before this launch";

    // The dismissal belongs to the section, not to the model: the same object shows again as soon
    // as its section changes to one not dismissed.
    p->setSection("memory");
    p->dismiss();
    EXPECT_FALSE(p->shown());
    p->setSection("cpu");
    EXPECT_TRUE(p->shown()) << "hiding one section leaves the others";

    int changes = 0;
    QObject::connect(p.get(), &SectionPrimerModel::changed, [&] { ++changes; });
    UserDefaults::standard().setValue("explainInPlainLanguage", false);
    // At least one signal is required, not an exact number, so repeated notifications are allowed.
    EXPECT_GE(changes, 1);
    EXPECT_FALSE(p->shown());
    UserDefaults::standard().setValue("explainInPlainLanguage", true);
    EXPECT_TRUE(p->shown());
    p->setSection("memory");
    EXPECT_FALSE(p->shown()) << "turning explanations back on does not undo a dismissal";
}

TEST_F(SectionPrimerTest, DismissalOutlivesTheWindow) {
    {
        auto first = primer("disks");
        auto other = primer("disks");
        first->dismiss();
        EXPECT_FALSE(other->shown()) << "every window hears of it";
    }
    // Both earlier models are destroyed by now, so the dismissal can only come from the shared
    // state.
    EXPECT_FALSE(primer("disks")->shown()) << "a re-made window keeps it hidden";
}

TEST_F(SectionPrimerTest, WithoutProgressionNothingCountsAsVisited) {
    SectionPrimerModel::setVisitedSectionsProvider({});
    EXPECT_TRUE(primer("overview")->shown());
    // An empty section name is never shown, even with no visits to rule it out.
    EXPECT_FALSE(primer("")->shown());
}

TEST_F(SectionPrimerTest, DecidesOnlyOnceThePastVisitsAreKnown) {
    // The window can be built before the progression record is read: no primer may show for a
    // section only because nothing is known yet, and each decides once the record arrives.
    std::optional<QSet<QString>> visited;
    // The provider returns an optional: nullopt means the visits are not known yet, whereas an
    // empty set would mean that there were none. The lambda reads the local variable by reference,
    // so the later assignment changes its answer.
    SectionPrimerModel::setVisitedSectionsProvider([&visited] { return visited; });
    auto seen = primer("overview");
    auto fresh = primer("cpu");
    EXPECT_FALSE(seen->shown());
    EXPECT_FALSE(fresh->shown());

    int changes = 0;
    QObject::connect(seen.get(), &SectionPrimerModel::changed, [&] { ++changes; });
    visited = QSet<QString>{"overview"};
    // Assigning the variable notifies nobody; this static call makes the existing models ask the
    // provider again.
    SectionPrimerModel::visitedSectionsChanged();
    // The signal comes once even though this primer was hidden before and stays hidden.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(seen->shown()) << "visited before this launch";
    EXPECT_TRUE(fresh->shown());
}
