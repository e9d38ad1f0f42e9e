#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova::core {
class UserDefaults;
}

namespace kestrova::menubar {

class PanelWindow;

// Owns the floating monitor panel: builds its window on the first show and keeps it, sets its level
// and ground from the settings, keeps it on a visible screen, turns close requests into hiding and
// tells the monitor coordinator whether the panel needs live samples.
class FloatingPanelController : public QObject {
    Q_OBJECT
public:
    using WindowFactory = std::function<std::unique_ptr<PanelWindow>()>;

    explicit FloatingPanelController(core::UserDefaults& defaults, QObject* parent = nullptr);
    ~FloatingPanelController() override;

    // Builds the window on the first show. Without a factory the controller keeps only its state
    // (tools, tests of the delegate).
    void setWindowFactory(WindowFactory factory) { factory_ = std::move(factory); }
    // The desktop asks for less transparency (contrast setting, or no compositor).
    void setReduceTransparencyProvider(std::function<bool()> provider) { reduceTransparency_ = std::move(provider); }
    // While the panel shows, the provider is asked again this often and the ground re-applied when its
    // answer changed: a compositing manager that starts or stops sends this program no notice.
    void setTransparencyCheckInterval(int ms) { transparencyWatch_.setInterval(ms); }

    bool hasPanel() const { return built_; }
    bool isVisible() const;
    PanelWindow* window() const { return window_.get(); }
    // Set when termination begins: from then on a close request is allowed after hiding.
    bool isTerminating = false;

    void show();
    void hide();
    void toggle();
    void applyLevel();
    void applyGround();
    // A close request: hides, then lets the window close only while terminating.
    bool windowShouldClose();

    // `frame` made to fit the screen area it lands on (the one it overlaps most, else the first): no
    // larger than the area, and moved so all of it, its header and close button included, lies inside.
    // A frame saved on a larger display, or a damaged one, would otherwise cover the screen.
    static QRect fittedFrame(const QRect& frame, const QList<QRect>& areas);

    // Raises or withdraws the floating panel's monitor demand; set by the container's owner.
    std::function<void(bool shown)> onSurfaceDemand;

public slots:
    // The desktop's transparency preference changed.
    void reduceTransparencyChanged() { applyGround(); }

signals:
    // The panel was visible and has been hidden.
    void didHide();

private:
    void makePanel();
    void keepOnScreen();

    core::UserDefaults& defaults_;
    WindowFactory factory_;
    std::function<bool()> reduceTransparency_;
    QTimer transparencyWatch_;
    std::optional<bool> appliedReduce_; // the provider's answer the ground was last applied with
    std::unique_ptr<PanelWindow> window_;
    bool built_ = false;
    // Stands in for the window's visibility when there is no factory.
    bool shownWithoutWindow_ = false;
};

} // namespace kestrova::menubar
