import QtQuick 2.15
import QtTest 1.15
import org.sanivo.lattix 1.0 as Lattix

TestCase {
    name: "Smoke"
    Lattix.Heading { id: h; text: "x" }
    function test_load() { verify(Lattix.Units.gridUnit > 0); compare(typeof applicationWindow, "function") }
}
