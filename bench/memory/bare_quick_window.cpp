// A Qt Quick window with one line of text and nothing else, set up as Qt sets one up on the display by
// default: the yardstick for what kestrova keeps resident. It stays up until it is stopped.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(import QtQuick
Window {
    width: 1100; height: 700; visible: true; title: "bare"
    Text { anchors.centerIn: parent; text: "A bare Qt Quick window" }
})");
    if (engine.rootObjects().isEmpty()) return 1;
    return QGuiApplication::exec();
}
