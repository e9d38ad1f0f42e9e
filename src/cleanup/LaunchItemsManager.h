#pragma once


#include <QObject>
#include <functional>

namespace kestrova::cleanup {

// The launch agent and daemon lister. Not built yet: it lists nothing.
class LaunchItemsManager : public QObject {
    Q_OBJECT
public:
    explicit LaunchItemsManager(QObject* parent = nullptr);
};

} // namespace kestrova::cleanup
