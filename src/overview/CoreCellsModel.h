#pragma once

#include "overview/CPUActivityFigures.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::overview {

// One cluster's core bars as rows updated in place: a pass tells the view only the rows and the figures
// of each that changed, so a core whose bar stays put re-evaluates nothing.
class CoreCellsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The CPU activity figures own their core cells.")
public:
    enum Role { FillHeightRole = Qt::UserRole + 1, OutlineOpacityRole, TintNameRole, TooltipRole };
    // One level of an 8-bit colour channel.
    static constexpr double kOutlineLevel = 1.0 / 255;

    using QAbstractListModel::QAbstractListModel;

    const QList<cpuActivity::CoreCell>& cells() const { return cells_; }
    void setCells(const QList<cpuActivity::CoreCell>& cells);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<cpuActivity::CoreCell> cells_;
};

} // namespace kestrova::overview
