#pragma once

#include <QObject>
#include <functional>

namespace kestrova::menubar {

// Owns the floating monitor panel. Not built yet: there is no panel window, so showing only records
// the wish and the surface demand; the delegate treats it as it will treat the real panel.
class FloatingPanelController : public QObject {
    Q_OBJECT
public:
    explicit FloatingPanelController(QObject* parent = nullptr);

    bool hasPanel() const { return hasPanel_; }
    bool isVisible() const { return visible_; }
    // Set when termination begins: from then on a close request is allowed after hiding.
    bool isTerminating = false;

    void show();
    void hide();
    void applyLevel();
    void applyGround();

    // Raises or withdraws the floating panel's monitor demand; set by the container's owner.
    std::function<void(bool shown)> onSurfaceDemand;

signals:
    // The panel was visible and has been hidden.
    void didHide();

private:
    bool hasPanel_ = false;
    bool visible_ = false;
};

} // namespace kestrova::menubar
