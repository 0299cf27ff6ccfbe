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
        id: buttonBox

        visible: count > 0
    }

    // A Repeater inside the button box leaves its buttons unplaced, so they are added one by one.
    property var _customButtons: []

    function _makeCustomButtons() {
        _customButtons.forEach(button => {
            buttonBox.removeItem(button);
            button.destroy();
        });
        _customButtons = [];
        for (let i = 0; i < customFooterActions.length; ++i) {
            const button = customButtonComponent.createObject(buttonBox, {
                "footerAction": customFooterActions[i]
            });
            buttonBox.addItem(button);
            _customButtons.push(button);
        }
    }

    onCustomFooterActionsChanged: _makeCustomButtons()
    Component.onCompleted: _makeCustomButtons()

    Component {
        id: customButtonComponent

        QQC2.Button {
            property QtObject footerAction

            action: footerAction
            icon.color: enabled ? Theme.textColor : Theme.disabledTextColor
            visible: footerAction.visible !== false
            Accessible.name: text
            QQC2.DialogButtonBox.buttonRole: QQC2.DialogButtonBox.ActionRole
        }
    }
}
