import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import org.sanivo.lattix 1.0

QQC2.Dialog {
    id: root

    /// The body text under the title.
    property string subtitle
    /// Further buttons beside the standard ones; triggering one leaves the dialog open.
    property list<QtObject> customFooterActions

    modal: true
    focus: true
    parent: QQC2.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 2 * Units.largeSpacing : Units.gridUnit * 24,
                    Math.max(implicitWidth, Units.gridUnit * 20), Units.gridUnit * 30)
    padding: Units.largeSpacing

    contentItem: QQC2.Label {
        objectName: "subtitle"
        text: root.subtitle
        wrapMode: Text.Wrap
        Accessible.name: text
    }

    footer: QQC2.DialogButtonBox {
        objectName: "buttonBox"
        visible: count > 0

        Repeater {
            model: root.customFooterActions

            QQC2.Button {
                action: modelData
                visible: modelData.visible !== false
                QQC2.DialogButtonBox.buttonRole: QQC2.DialogButtonBox.ActionRole
                Accessible.name: text
            }
        }
    }
}
