#include "overview/CoreCellsModel.h"

#include <cmath>

namespace kestrova::overview {

void CoreCellsModel::setCells(const QList<cpuActivity::CoreCell>& cells) {
    if (cells.size() != cells_.size()) {
        beginResetModel();
        cells_ = cells;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const auto& was = cells_[i];
        auto now = cells[i];
        QList<int> roles;
        if (now.barHeight != was.barHeight) roles.append(FillHeightRole);
        // An outline faded by less than one level of a colour channel draws the same pixels, yet the
        // view would repaint the whole bar for it, as an idle core's load wavers on every pass. The row
        // keeps the fade it shows until the figure has moved a level away from it.
        if (std::abs(now.outlineOpacity - was.outlineOpacity) < kOutlineLevel) now.outlineOpacity = was.outlineOpacity;
        else roles.append(OutlineOpacityRole);
        if (now.tintName != was.tintName) roles.append(TintNameRole);
        if (!now.sameTooltip(was)) roles.append(TooltipRole);
        cells_[i] = now;
        if (!roles.isEmpty()) emit dataChanged(index(int(i)), index(int(i)), roles);
    }
}

int CoreCellsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(cells_.size()); }

QVariant CoreCellsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= cells_.size()) return {};
    const auto& cell = cells_[index.row()];
    switch (role) {
    case FillHeightRole: return cell.barHeight;
    case OutlineOpacityRole: return cell.outlineOpacity;
    case TintNameRole: return cell.tintName;
    case TooltipRole: return cell.tooltip();
    default: return {};
    }
}

QHash<int, QByteArray> CoreCellsModel::roleNames() const {
    return {{FillHeightRole, "fillHeight"},
            {OutlineOpacityRole, "outlineOpacity"},
            {TintNameRole, "tintName"},
            {TooltipRole, "tooltip"}};
}

} // namespace kestrova::overview
