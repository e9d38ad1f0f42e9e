#pragma once

#include "ui/ActionOutcome.h"
#include "ui/ActionResultPresenter.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// Shows a service's lastResult as a chip: only outcomes published after the view was first shown, each
// new id once. A service that goes back to no result leaves a showing chip to run out its time.
class ReportedActionResult : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(kestrova::ui::ActionOutcome reported READ reported WRITE setReported NOTIFY reportedChanged)
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY stillChanged)
    Q_PROPERTY(kestrova::ui::ActionResultPresenter* presenter READ presenter CONSTANT)
public:
    explicit ReportedActionResult(QObject* parent = nullptr);

    ActionOutcome reported() const { return reported_; }
    void setReported(const ActionOutcome& reported);
    bool still() const { return presenter_->still(); }
    void setStill(bool still) { presenter_->setStill(still); }
    ActionResultPresenter* presenter() const { return presenter_; }

    // The view is on screen: what `reported` holds now is the past, later changes are news.
    void show() { shown_ = true; }

    void classBegin() override {}
    void componentComplete() override { show(); }

signals:
    void reportedChanged();
    void stillChanged();

private:
    ActionResultPresenter* presenter_;
    ActionOutcome reported_;
    bool shown_ = false;
};

} // namespace kestrova::ui
