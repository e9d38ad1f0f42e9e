#pragma once

#include "core/CoreWorkload.h"
#include "overview/CoresFigures.h"
#include "overview/MonitorFiguresModel.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::overview {

// The Cores section: the processor's tiles, its clusters with one row per core, and the work each
// scheduling class asked of them. Colours are theme property names.
class CoresPageModel : public kestrova::overview::MonitorFiguresModel { // base spelt whole for the QML tools
    Q_OBJECT
    QML_ELEMENT
    // The latest core work records; undefined resets them to the empty workload before any pass.
    Q_PROPERTY(kestrova::core::CoreWorkload workload READ workload WRITE setWorkload RESET resetWorkload NOTIFY changed)

    Q_PROPERTY(QString brand READ brand CONSTANT)
    Q_PROPERTY(QString layoutText READ layoutText CONSTANT)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString totalDetail READ totalDetail NOTIFY changed)
    Q_PROPERTY(QString totalTint READ totalTint NOTIFY changed)
    Q_PROPERTY(QString busyText READ busyText NOTIFY changed)
    // Per cluster {level, name, title, efficiency, averageText, progress, bandTint, cacheLine, rows}; a row is
    // a core {id, userPercent, systemPercent, nicePercent, history, total, totalText, tooltip, segments}, its
    // segments the user, system and nice shares of a track 1 wide.
    Q_PROPERTY(QVariantList clusters READ clusters NOTIFY changed)
    Q_PROPERTY(QVariantList bands READ bands CONSTANT)
    // Per scheduling class shown {workClass, title, symbol, tint, placeholder, rows}; a row is a process
    // {id, name, fraction, percentText, tooltip}, the fraction on one scale for every class.
    Q_PROPERTY(QVariantList classes READ classes NOTIFY changed)
    // The busy capacity split by class, widths for a track 1 wide.
    Q_PROPERTY(kestrova::overview::coreWork::SplitBar splitBar READ splitBar NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation CONSTANT)
    Q_PROPERTY(QString workClassExplanation READ workClassExplanation CONSTANT)
public:
    static constexpr int kWorkListLimit = 6;

    using MonitorFiguresModel::MonitorFiguresModel;

    const core::CoreWorkload& workload() const { return workload_; }
    void setWorkload(const core::CoreWorkload& w) { set(workload_, w); }
    void resetWorkload() { setWorkload({}); }

    QString brand() const;
    QString layoutText() const;
    QString totalText() const;
    QString totalDetail() const;
    QString totalTint() const;
    QString busyText() const;
    QVariantList clusters() const;
    QVariantList bands() const;
    QVariantList classes() const;
    coreWork::SplitBar splitBar() const;
    QString explanation() const;
    QString workClassExplanation() const;

    // The processes asking most of one class: a placeholder text, or the rows.
    static std::pair<QString, QVariantList> workList(const core::CoreWorkload& w, core::CoreWorkClass c, int limit);

private:
    core::ResourceSnapshot snapshot() const;
    QList<core::CoreSample> cores() const;

    core::CoreWorkload workload_;
};

} // namespace kestrova::overview
