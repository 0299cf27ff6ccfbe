import QtQuick.Templates 2.15 as T

T.Action {}
