import QtQuick 2.15
import org.sanivo.does.not.exist 1.0

Item {
}
