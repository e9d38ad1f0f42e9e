#pragma once

#include <QObject>

class QSocketNotifier;

namespace kestrova::app {

// SIGTERM, SIGINT and SIGHUP (logout, shutdown, Ctrl+C) enter the normal quit path: the handler only
// writes a byte to a socket pair, and the main loop picks it up.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    void quitRequested(int signal);

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace kestrova::app
