import QtQuick 2.15
import QtQuick.Controls 2.15

ApplicationWindow {
    visible: true
    title: "Hello"

    Label {
        anchors.centerIn: parent
        text: "Hello, world"
    }
}
