/*
 * Checks how a rank and its reason become what the badge and the legend show. The badge is one
 * object driven through a sequence of setters, so each group of checks builds on the state left by
 * the one before; the legend is read from its static list and from an instance.
 */
#include "storage/ReclaimRankViewModels.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

using namespace kestrova::storage;
using kestrova::core::ReclaimRank;

TEST(ReclaimRankBadgeModel, CompactShowsTheSymbolAloneAndKeepsTooltipAndName) {
    ReclaimRankBadgeModel badge;
    badge.setVerdict({ReclaimRank::holdsState, "Signs you out"});
    EXPECT_EQ(badge.label(), "Holds state");
    EXPECT_EQ(badge.symbol(), "exclamationmark.triangle.fill");
    EXPECT_EQ(badge.tint(), kestrova::ui::Theme::instance().orange());
    EXPECT_TRUE(badge.showsLabel());
    EXPECT_EQ(badge.horizontalInset(), 6);
    EXPECT_DOUBLE_EQ(badge.fillOpacity(), 0.12);

    // Compact mode is set on the same badge, so the tooltip and the spoken name below still come
    // from the first verdict. Only the label, insets and fill react.
    badge.setCompact(true);
    EXPECT_FALSE(badge.showsLabel());
    EXPECT_EQ(badge.horizontalInset(), 0);
    EXPECT_EQ(badge.verticalInset(), 2);
    EXPECT_EQ(badge.fillOpacity(), 0);
    EXPECT_TRUE(badge.hasTooltip());
    EXPECT_EQ(badge.accessibleName(), "Holds state. Signs you out");

    // An empty reason removes the tooltip, while the spoken name keeps its separator and so ends
    // in a full stop and a blank.
    badge.setVerdict({ReclaimRank::rebuilds, ""});
    EXPECT_FALSE(badge.hasTooltip());
    EXPECT_EQ(badge.accessibleName(), "Rebuilds. ");
    // There are four ranks, so counting from 0 the last is 3 and 4 names none; the badge reads 0
    // afterwards.
    badge.setRank(4);
    EXPECT_EQ(badge.rank(), 0);
}

TEST(ReclaimRankLegendModel, ListsTheFourRanksInOrderWithTheirExplanations) {
    const auto entries = ReclaimRankLegendModel::entries();
    ASSERT_EQ(entries.size(), 4);
    QStringList labels;
    for (const auto& e : entries)
        labels << e.label;
    EXPECT_EQ(labels, (QStringList{"Rebuilds", "Slow to rebuild", "Holds state", "Protected"}));
    EXPECT_EQ(entries[3].accessibleName, "Protected. Your own files — documents, photos, bookmarks, logins. "
                                         "Kestrova refuses to delete these.");
    EXPECT_EQ(entries[0].tint, kestrova::ui::Theme::instance().green());
    EXPECT_EQ(ReclaimRankLegendModel().items().size(), 4);
}
