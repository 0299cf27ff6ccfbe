// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtTest 1.15
import org.sanivo.barquill 1.0 as Barquill
import org.sanivo.barquill.scanner 1.0 as Scanner
import org.sanivo.localedata 1.0

// The modules as the documents spell them.
Item {
    width: 400
    height: 400

    Barquill.Barcode {
        id: barcode
        anchors.fill: parent
        barcodeType: Barquill.Barcode.QRCode
        content: "HC1:6BFOXN%TS3DH0YOJ58S S-W5HDC"
    }

    Scanner.VideoScanner {
        id: scanner
        formats: Scanner.Format.QRCode | Scanner.Format.Aztec | Scanner.Format.DataMatrix | Scanner.Format.PDF417
    }

    TestCase {
        name: "Modules"
        when: windowShown

        function test_barcode() {
            compare(barcode.barcodeType, Barquill.Barcode.QRCode)
            verify(barcode.symbolSize.width > 21)
            barcode.barcodeType = Barquill.Barcode.Aztec
            verify(barcode.symbolSize.width > 0)
            barcode.content = ""
            compare(barcode.symbolSize.width, 0)
        }

        function test_barcodeTakesBytes() {
            var bytes = new Uint8Array([0x48, 0x43, 0x31, 0x3a, 0x00, 0xff]).buffer
            barcode.barcodeType = Barquill.Barcode.DataMatrix
            barcode.content = bytes
            verify(barcode.symbolSize.width > 0)
        }

        function test_scanner() {
            compare(scanner.formats, (1 << 13) | 1 | (1 << 7) | (1 << 12))
            compare(scanner.result.hasText, false)
            compare(scanner.result.hasBinaryData, false)
            compare(scanner.result.text, "")
            compare(scanner.result.binaryData.byteLength, 0)
            var rect = scanner.result.boundingRect
            compare(rect.width, 0)
        }

        function test_country() {
            var country = Country.fromAlpha2("DE")
            compare(country.name, "Germany")
            compare(country.emojiFlag, "\u{1F1E9}\u{1F1EA}")
            compare(Country.fromAlpha2("??").name, "")
            compare(Country.fromAlpha2("??").emojiFlag, "")
        }
    }
}
