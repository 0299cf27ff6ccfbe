#include <divocfixtures.h>
#include <documentfixtures.h>
#include <whofixtures.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <ZXing/ReadBarcode.h>

// The real program under Xvfb, driven from inside by its probe build.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private:
    // Runs the program in test mode through the steps; false if it failed or hung.
    bool run(const QTemporaryDir &home, const QString &steps, const QStringList &files = {}, bool testMode = true)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("SANIVO_PROBE_OUT"), home.path());
        env.insert(QStringLiteral("SANIVO_PROBE_SIZE"), QStringLiteral("800x700"));
        env.insert(QStringLiteral("SANIVO_PROBE_STEPS"), steps);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(SANIVO_BINARY_DIR "/bin/sanivo-probe"),
                      (testMode ? QStringList { QStringLiteral("--testmode") } : QStringList()) + files);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QJsonObject report(const QTemporaryDir &home, const QString &name)
    {
        QFile file(home.filePath(name + QStringLiteral(".json")));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    static QByteArray readCode(const QImage &image)
    {
        const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        const auto result = ZXing::ReadBarcode(ZXing::ImageView(gray.constBits(), gray.width(), gray.height(),
                                                                ZXing::ImageFormat::Lum, gray.bytesPerLine()),
                                               hints);
        if (!result.isValid())
            return {};
        const auto &bytes = result.bytes();
        return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
            QSKIP("The offscreen platform cannot grab a window: install xvfb-run");
    }

    void codeOnScreenIsTheSelectedPayloadAndDetailShowsTheHolder_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("first sample") << 0;
        QTest::newRow("last sample") << 3;
    }

    void codeOnScreenIsTheSelectedPayloadAndDetailShowsTheHolder()
    {
        QFETCH(int, row);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(
            run(home, QStringLiteral("select:%1;report:code;grab:code;key:Ctrl+2;wait:800;report:detail").arg(row)));

        const QJsonObject code = report(home, QStringLiteral("code"));
        const QByteArray selected
            = QByteArray::fromBase64(code.value(QStringLiteral("selected")).toString().toLatin1());
        QVERIFY(selected.startsWith("HC1:"));
        const QImage grab(home.filePath(QStringLiteral("code.png")));
        QVERIFY(!grab.isNull());
        QCOMPARE(readCode(grab), selected);

        const QJsonObject detail = report(home, QStringLiteral("detail"));
        const QString name = code.value(QStringLiteral("selectedName")).toString();
        QVERIFY(!name.isEmpty());
        const QJsonArray texts = detail.value(QStringLiteral("sheetTexts")).toArray();
        QVERIFY2(texts.contains(name), QJsonDocument(texts).toJson().constData());
        QVERIFY(!code.value(QStringLiteral("sheetTexts")).toArray().contains(name));
    }

    // Pictures of the WHO, ICAO and DIVOC codes, named on the command line of a program with an empty
    // list: each shows its sheet, and the code on the screen reads back to the imported payload.
    void otherSchemePicturesShowAndReadBack()
    {
        using namespace DocumentFixtures;
        QTemporaryDir home;
        QVERIFY(home.isValid());
        WhoFixtures::IcaoSpec seal;
        seal.test = true;
        const QList<QPair<QByteArray, QString>> codes = {
            { WhoFixtures::icvp(), QStringLiteral("Jane Traveller") },
            { WhoFixtures::ddccVaccination(), QStringLiteral("Aulo Agerio") },
            { WhoFixtures::ddccTest(), QStringLiteral("Aulo Agerio") },
            { WhoFixtures::icao(), QStringLiteral("John B. Anyperson") },
            { WhoFixtures::icao(seal), QStringLiteral("John B. Anyperson") },
            { DivocFixtures::vaccination(DivocFixtures::Key::Ed25519), QStringLiteral("Bhaya Mitra") },
            { DivocFixtures::qrText(DivocFixtures::sign(DivocFixtures::testCredential(), DivocFixtures::Key::Ed25519)),
              QStringLiteral("Asha Rao") },
        };
        QStringList files;
        QString steps;
        for (int i = 0; i < codes.size(); ++i) {
            const QByteArray &payload = codes.at(i).first;
            files.append(home.filePath(QStringLiteral("code%1.png").arg(i)));
            QFile file(files.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(encoded(qrImage(qrMatrix(payload, payload.startsWith('{')), 4), "PNG"));
            steps
                += QStringLiteral("select:%1;report:code%1;grab:code%1;key:Ctrl+2;wait:800;report:detail%1;key:Ctrl+1;")
                       .arg(i);
        }
        QVERIFY(run(home, steps, files, false));

        QSet<QByteArray> shown;
        for (int i = 0; i < codes.size(); ++i) {
            const QJsonObject code = report(home, QStringLiteral("code%1").arg(i));
            const QByteArray selected
                = QByteArray::fromBase64(code.value(QStringLiteral("selected")).toString().toLatin1());
            const QImage grab(home.filePath(QStringLiteral("code%1.png").arg(i)));
            QVERIFY(!grab.isNull());
            QCOMPARE(readCode(grab), selected);
            shown.insert(selected);
            const QJsonArray texts
                = report(home, QStringLiteral("detail%1").arg(i)).value(QStringLiteral("sheetTexts")).toArray();
            QVERIFY2(texts.contains(code.value(QStringLiteral("selectedName"))),
                     QJsonDocument(texts).toJson().constData());
        }
        for (const auto &code : codes) {
            QVERIFY(shown.contains(code.first));
        }
    }

    // Files named on the command line are imported before the window exists.
    void failedCommandLineImportLeavesTheBannerHidden()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString bad = home.filePath(QStringLiteral("not-a-certificate.txt"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("nothing here") > 0);
        file.close();
        QVERIFY(run(home, QStringLiteral("report:start"), { bad }));
        const QJsonArray texts = report(home, QStringLiteral("start")).value(QStringLiteral("texts")).toArray();
        QVERIFY(!texts.isEmpty());
        for (const QJsonValue &text : texts)
            QVERIFY2(!text.toString().contains(QLatin1String("could not be imported")),
                     qUtf8Printable(text.toString()));
    }

    void selectionIsRememberedAcrossARestart()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(run(home, QStringLiteral("select:2;report:before")));
        QVERIFY(run(home, QStringLiteral("report:after")));
        const QJsonObject before = report(home, QStringLiteral("before"));
        const QJsonObject after = report(home, QStringLiteral("after"));
        QCOMPARE(after.value(QStringLiteral("currentIndex")).toInt(), 2);
        QCOMPARE(after.value(QStringLiteral("selected")), before.value(QStringLiteral("selected")));
        QVERIFY(!after.value(QStringLiteral("selected")).toString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)

#include "tst_endtoend.moc"
