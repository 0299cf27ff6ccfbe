// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <barcoderenderer.h>
#include <certificatefixtures.h>
#include <divocfixtures.h>
#include <documentfixtures.h>
#include <screencode.h>
#include <whofixtures.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The real program under Xvfb, driven from inside by its probe build.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private:
    // Runs the program (in test mode, or on a store of its own in home) through the steps;
    // false if it failed or hung.
    bool run(const QTemporaryDir &home, const QString &steps, const QStringList &files = {}, bool testMode = true,
             const QMap<QString, QString> &extraEnv = {})
    {
        // Starts from the test's own environment, so that the platform and display given to the
        // test reach the program too.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Settings, data and cache all lie in home. Runs that share a home therefore behave like
        // restarts of one installation, and the user's own files stay out of it.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        QDir().mkpath(home.filePath(QStringLiteral("runtime")));
        // The runtime directory has to belong to its user alone (mode 0700); Qt checks this for
        // XDG_RUNTIME_DIR.
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Where the probe puts its results: "report:code" becomes code.json and "grab:code"
        // becomes code.png in home. A later run in the same home overwrites a name used again.
        env.insert(QStringLiteral("SANIVO_PROBE_OUT"), home.path());
        env.insert(QStringLiteral("SANIVO_PROBE_SIZE"), QStringLiteral("800x700"));
        env.insert(QStringLiteral("SANIVO_PROBE_STEPS"), steps);
        // Put in last so that a test can replace what is set above, such as the 800x700 size or
        // DISPLAY.
        for (auto it = extraEnv.cbegin(); it != extraEnv.cend(); ++it)
            env.insert(it.key(), it.value());
        QProcess process;
        process.setProcessEnvironment(env);
        // The program's messages go straight to the test's log, and no pipe can fill up and block
        // it while the test waits.
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(SANIVO_BINARY_DIR "/bin/sanivo-probe"),
                      (testMode ? QStringList { QStringLiteral("--testmode") } : QStringList()) + files);
        // Also false when the program could not be started. A hung one is killed and waited for,
        // so that it is gone before the QProcess is destroyed and the next run can use the same
        // home.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    // Without the directional isolates around certificate texts.
    static QString plain(QString text)
    {
        // Removes U+2066 to U+2069. A name wrapped in isolates is another string than the bare
        // name, and list lookups for equal texts would miss it.
        return text.remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]")));
    }

    // Gives the path, or an empty string if the file could not be written in full. It creates no
    // directories, so the parent has to exist. The file is closed on return, ready for the program
    // to read.
    static QString writeFile(const QTemporaryDir &home, const QString &name, const QByteArray &content)
    {
        const QString path = home.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return {};
        return path;
    }

    // A missing or unreadable report gives an empty object, whose values read as 0, an empty
    // string or an empty array. Tests that compare two reports therefore also check that something
    // is in them.
    QJsonObject report(const QTemporaryDir &home, const QString &name)
    {
        QFile file(home.filePath(name + QStringLiteral(".json")));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    // An X server of its own with a window manager, as a desktop has: full screen then changes the
    // window's size. Empty where Xvfb or openbox is missing.
    struct Desktop
    {
        QProcess server;
        QProcess windowManager;
        // In the form DISPLAY takes, such as ":7".
        QString display;

        // The window manager goes first, being a client of the server. Each process gets three
        // seconds to end by itself before it is killed. A process that was not started passes
        // through unharmed, so this also clears up after a start that broke off halfway.
        ~Desktop()
        {
            for (QProcess *process : { &windowManager, &server }) {
                process->terminate();
                if (!process->waitForFinished(3000)) {
                    process->kill();
                    process->waitForFinished();
                }
            }
        }
    };

    // Returns only when windows can be managed: the server has named its display and the window
    // manager has announced itself. On failure the Desktop made so far is destroyed with its
    // processes, and the callers skip their test.
    static std::unique_ptr<Desktop> startDesktop(const QString &screen)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty())
            return nullptr;
        auto desktop = std::make_unique<Desktop>();
        // With -displayfd the server picks a free display number and writes it to the given
        // descriptor, here its standard output. Tests running side by side then do not fight over
        // a fixed number.
        desktop->server.start(xvfb,
                              { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), screen });
        QByteArray number;
        QDeadlineTimer deadline(10000);
        // The number may arrive in pieces; the newline marks its end. Stopping at the first bytes
        // could take "1" for "12".
        while (!number.endsWith('\n') && !deadline.hasExpired() && desktop->server.waitForReadyRead(500))
            number += desktop->server.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return nullptr;
        // The output "7\n" becomes ":7".
        desktop->display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set for the child processes only; the test's own environment keeps its display, and
        // run() gets this one through extraEnv.
        env.insert(QStringLiteral("DISPLAY"), desktop->display);
        desktop->windowManager.setProcessEnvironment(env);
        desktop->windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        desktop->windowManager.start(openbox, {});
        // The window manager has taken over once it names itself on the root window.
        for (int i = 0; i < 50; ++i) {
            QProcess xprop;
            xprop.setProcessEnvironment(env);
            xprop.start(QStringLiteral("xprop"),
                        { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") });
            // xprop prints a window id once the property exists and another text before that, so
            // its output has to be looked at, not just its end. Without xprop no try succeeds and
            // the result is null.
            if (xprop.waitForFinished(2000) && xprop.readAllStandardOutput().contains("window id"))
                return desktop;
            // Fifty tries with a tenth of a second between them give a slow start about five
            // seconds.
            QTest::qWait(100);
        }
        return nullptr;
    }

    // The texts of a report with the isolates removed, so they can be searched for and compared as
    // plain strings.
    static QStringList shownTexts(const QJsonObject &report)
    {
        QStringList texts;
        for (const QJsonValue &text : report.value(QStringLiteral("texts")).toArray())
            texts.append(plain(text.toString()));
        return texts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping here skips the whole class. The variable is read directly because this process
        // has no GUI application to ask, and the program started by run() inherits the same value.
        if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
            QSKIP("The offscreen platform cannot grab a window: install xvfb-run");
    }

    void codeOnScreenIsTheSelectedPayloadAndDetailShowsTheHolder_data()
    {
        // The samples of test mode fill rows 0 to 3, so these are the two ends of the list.
        QTest::addColumn<int>("row");
        QTest::newRow("first sample") << 0;
        QTest::newRow("last sample") << 3;
    }

    // Follows a payload all the way to the pixels: the program reports what is selected, the
    // picture of its window is decoded, and both have to be the same bytes. The name from the
    // first report is then looked for on the detail sheet.
    void codeOnScreenIsTheSelectedPayloadAndDetailShowsTheHolder()
    {
        QFETCH(int, row);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // Steps run from left to right. The picture has to be taken before Ctrl+2 changes to the
        // detail page, and the wait lets that page settle before its texts are reported.
        QVERIFY(
            run(home, QStringLiteral("select:%1;report:code;grab:code;key:Ctrl+2;wait:800;report:detail").arg(row)));

        const QJsonObject code = report(home, QStringLiteral("code"));
        // The payload travels as Base64 in the report, so that its bytes survive JSON unchanged.
        const QByteArray selected
            = QByteArray::fromBase64(code.value(QStringLiteral("selected")).toString().toLatin1());
        // The prefix of EU certificates. It also rules out an empty payload, which would make the
        // comparison below worthless.
        QVERIFY(selected.startsWith("HC1:"));
        const QImage grab(home.filePath(QStringLiteral("code.png")));
        QVERIFY(!grab.isNull());
        QCOMPARE(Fixtures::readQrCode(grab), selected);

        const QJsonObject detail = report(home, QStringLiteral("detail"));
        const QString name = code.value(QStringLiteral("selectedName")).toString();
        QVERIFY(!name.isEmpty());
        QStringList texts;
        for (const QJsonValue &text : detail.value(QStringLiteral("sheetTexts")).toArray())
            texts.append(plain(text.toString()));
        QVERIFY2(texts.contains(name), qUtf8Printable(texts.join(QLatin1Char('|'))));
        QVERIFY(!code.value(QStringLiteral("sheetTexts")).toArray().contains(name));
    }

    // Pictures of the WHO, ICAO and DIVOC codes, named on the command line of a program with an empty
    // list: each shows its sheet, and the code on the screen reads back to the imported payload.
    void otherSchemePicturesShowAndReadBack()
    {
        using namespace DocumentFixtures;
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // A second form of the ICAO fixture, with test set, beside the default one.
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
            // Payloads starting with a brace are JSON text; qrMatrix() is told of them through its
            // second argument. The file closes at the end of each round, before the program is
            // started.
            file.write(encoded(qrImage(qrMatrix(payload, payload.startsWith('{')), 4), "PNG"));
            // Each code has its own numbered outputs, such as code2.json, code2.png and
            // detail2.json. Ctrl+1 at the end returns to the code page, or the next picture would
            // show the detail page.
            steps
                += QStringLiteral("select:%1;report:code%1;grab:code%1;key:Ctrl+2;wait:800;report:detail%1;key:Ctrl+1;")
                       .arg(i);
        }
        // Without test mode the new home has an empty store, so the imported codes are the only
        // rows and row numbers run from 0 to the number of codes less one.
        QVERIFY(run(home, steps, files, false));

        // The list has an order of its own, so row i need not be codes.at(i). The payloads seen
        // are collected here, and afterwards each imported one has to be among them.
        QSet<QByteArray> shown;
        for (int i = 0; i < codes.size(); ++i) {
            const QJsonObject code = report(home, QStringLiteral("code%1").arg(i));
            const QByteArray selected
                = QByteArray::fromBase64(code.value(QStringLiteral("selected")).toString().toLatin1());
            const QImage grab(home.filePath(QStringLiteral("code%1.png").arg(i)));
            QVERIFY(!grab.isNull());
            QCOMPARE(Fixtures::readQrCode(grab), selected);
            shown.insert(selected);
            QStringList texts;
            for (const QJsonValue &text :
                 report(home, QStringLiteral("detail%1").arg(i)).value(QStringLiteral("sheetTexts")).toArray())
                texts.append(plain(text.toString()));
            // Both name and texts come from the reports for the same row, so the check holds
            // whatever order the rows have.
            QVERIFY2(texts.contains(code.value(QStringLiteral("selectedName")).toString()),
                     qUtf8Printable(texts.join(QLatin1Char('|'))));
        }
        for (const auto &code : codes) {
            QVERIFY(shown.contains(code.first));
        }
    }

    // Under a window manager, full screen and back changes the window's size twice; the page
    // comes back as it was, texts and all.
    void leavingPresentationGivesThePageBack_data()
    {
        // The two ways out of full screen. Both cases enter with F11, so a difference between them
        // comes from the leaving.
        QTest::addColumn<QString>("enter");
        QTest::addColumn<QString>("leave");
        QTest::newRow("F11, then Escape") << QStringLiteral("key:F11") << QStringLiteral("key:Escape");
        QTest::newRow("F11 twice") << QStringLiteral("key:F11") << QStringLiteral("key:F11");
    }

    // Takes three reports in one run, before, during and after full screen, and asks that the last
    // be like the first.
    void leavingPresentationGivesThePageBack()
    {
        QFETCH(QString, enter);
        QFETCH(QString, leave);
        const auto desktop = startDesktop(QStringLiteral("1024x900x24"));
        if (!desktop)
            QSKIP("Needs Xvfb and openbox (Debian packages xvfb, openbox)");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // The waits leave time for the window manager to resize the window and for the page to be
        // laid out again. The empty probe size replaces the usual 800x700, so the window opens at
        // the size it chooses itself.
        QVERIFY(run(
            home,
            QStringLiteral("report:before;%1;wait:1500;report:presenting;%2;wait:1500;report:after;grab:after")
                .arg(enter, leave),
            {}, true,
            { { QStringLiteral("DISPLAY"), desktop->display }, { QStringLiteral("SANIVO_PROBE_SIZE"), QString() } }));
        const QJsonObject before = report(home, QStringLiteral("before"));
        const QJsonObject presenting = report(home, QStringLiteral("presenting"));
        const QJsonObject after = report(home, QStringLiteral("after"));
        // As wide as the screen: full screen really happened, without which the comparisons below
        // would prove nothing.
        QCOMPARE(presenting.value(QStringLiteral("windowWidth")).toInt(), 1024);
        const QStringList shown = shownTexts(before);
        // A name known to be on the page. Two empty lists would be equal as well, so this makes
        // sure there was something to lose.
        QVERIFY2(shown.contains(QStringLiteral("Erika Mustermann")), qUtf8Printable(shown.join(QLatin1Char('|'))));
        QCOMPARE(shownTexts(after), shown);
        QCOMPARE(after.value(QStringLiteral("windowWidth")), before.value(QStringLiteral("windowWidth")));
        QCOMPARE(after.value(QStringLiteral("codeSide")), before.value(QStringLiteral("codeSide")));
        // Equal sizes do not show that the code was drawn again, so the picture taken afterwards
        // is decoded too.
        QCOMPARE(Fixtures::readQrCode(QImage(home.filePath(QStringLiteral("after.png")))),
                 QByteArray::fromBase64(after.value(QStringLiteral("selected")).toString().toLatin1()));
    }

    // Dense codes keep pixels enough a module for a phone's camera, a message showing: at the
    // window's size at start, and shown to a checker on a 1024 x 900 screen.
    void moduleSizes_data()
    {
        // "modules" is the least side length the code must have and "pixels" the least size of one
        // module. The payloads are grown here until they are dense enough, so the cases stay hard
        // even if the fixtures change.
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("modules");
        QTest::addColumn<bool>("presenting");
        QTest::addColumn<int>("pixels");

        // Modules as the window draws them, without the quiet zone.
        const auto width = [](const QByteArray &payload) {
            // The quiet zone is four modules on each side. A drawn width of 105 is a code of 97
            // modules.
            return Barquill::BarcodeRenderer::encode(payload, Barquill::BarcodeType::QRCode).width() - 8;
        };
        // Longer names until the code has 97 modules or more.
        Fixtures::VaccinationSpec spec;
        QByteArray eu;
        // A fixed seed gives the same name, and so the same density, on each run. Random letters
        // compress badly, so each one added makes the payload grow.
        QRandomGenerator letters(29);
        // The payload is made and measured before a letter is added, so eu is the first one to
        // reach 97. Should 400 letters not be enough, the smaller code is caught by the check of
        // "modules" in the test.
        for (int i = 0; width(eu = Fixtures::vaccination(spec)) < 97 && i < 400; ++i)
            spec.person.familyName += QChar(u'A' + letters.bounded(26));
        QTest::newRow("EU vaccination, 97 modules, at the start's size") << eu << 97 << false << 4;

        // A street address that does not compress, until the code has 150 modules or more.
        QByteArray divoc;
        QString street;
        for (int i = 0; i < 400; ++i) {
            // QJsonObject is a value: subject and address are copies, so a change has to be put
            // back from the inside out, address into subject and subject into credential. The
            // changed credential then needs a new signature.
            QJsonObject credential = DivocFixtures::vaccinationCredential();
            QJsonObject subject = credential.value(QStringLiteral("credentialSubject")).toObject();
            QJsonObject address = subject.value(QStringLiteral("address")).toObject();
            address.insert(QStringLiteral("streetAddress"), street);
            subject.insert(QStringLiteral("address"), address);
            credential.insert(QStringLiteral("credentialSubject"), subject);
            divoc = DivocFixtures::qrText(DivocFixtures::sign(credential, DivocFixtures::Key::Ed25519));
            // QR codes have sides of 17 plus a multiple of 4, so 150 itself does not occur: 149 is
            // too small and 153 is the first to pass.
            if (width(divoc) >= 150)
                break;
            // Adds up to three characters in base 36 and a space; the largest remainder, 9972, is
            // "7p0". The small steps keep the code from growing far past the limit.
            street += QString::number(qHash(i) % 9973, 36) + QLatin1Char(' ');
        }
        QTest::newRow("DIVOC vaccination, 150 modules, at the start's size") << divoc << 150 << false << 2;
        // The same payload in both modes. With 153 modules and the quiet zone, 161 in all, 4
        // pixels each make 644, which fits a screen 900 high; in the window at its first size 2
        // are asked for.
        QTest::newRow("DIVOC vaccination, 150 modules, shown to a checker") << divoc << 150 << true << 4;
    }

    // Opens the payload as a file under a window manager, then reads the size of a module from the
    // program's report and decodes the picture.
    void moduleSizes()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, modules);
        QFETCH(bool, presenting);
        QFETCH(int, pixels);
        const auto desktop = startDesktop(QStringLiteral("1024x900x24"));
        if (!desktop)
            QSKIP("Needs Xvfb and openbox (Debian packages xvfb, openbox)");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString file = writeFile(home, QStringLiteral("code.txt"), payload);
        QVERIFY(run(
            home,
            presenting ? QStringLiteral("wait:500;report:page;key:F11;wait:1500;report:shown;grab:shown")
                       : QStringLiteral("wait:500;report:page;report:shown;grab:shown"),
            { file }, false,
            { { QStringLiteral("DISPLAY"), desktop->display }, { QStringLiteral("SANIVO_PROBE_SIZE"), QString() } }));
        // The import says so, and its message stays while the code is measured.
        const QStringList onPage = shownTexts(report(home, QStringLiteral("page")));
        QVERIFY2(!onPage.filter(QStringLiteral("Imported: ")).isEmpty(), qUtf8Printable(onPage.join(QLatin1Char('|'))));
        const QJsonObject shown = report(home, QStringLiteral("shown"));
        // Makes sure the code measured below is the one from the file.
        QCOMPARE(QByteArray::fromBase64(shown.value(QStringLiteral("selected")).toString().toLatin1()), payload);
        // The report counts the quiet zone in, as the renderer does, so the same 8 modules come
        // off as when the payload was built.
        const int symbol = shown.value(QStringLiteral("modules")).toInt() - 8;
        const int size = shown.value(QStringLiteral("moduleSize")).toInt();
        qInfo("%s: %d x %d window, %d modules, %d px a module", QTest::currentDataTag(),
              shown.value(QStringLiteral("windowWidth")).toInt(), shown.value(QStringLiteral("windowHeight")).toInt(),
              symbol, size);
        // A code less dense than planned would reach the pixel limit easily, so the density is
        // checked before the size.
        QVERIFY2(symbol >= modules, qPrintable(QString::number(symbol)));
        QVERIFY2(size >= pixels, qPrintable(QString::number(size)));
        // The size alone does not make a code readable; the picture has to give back the payload
        // as well.
        QCOMPARE(Fixtures::readQrCode(QImage(home.filePath(QStringLiteral("shown.png")))), payload);
    }

    // As "Open with" starts it: the file's certificate is shown, not the remembered one, and the
    // message says so; a file stored already is named and shown as well.
    void filesNamedAtStartAreShown()
    {
        // The four runs below share this home, so each finds the store and the remembered position
        // the one before has left.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QStringList files;
        for (const char *date : { "2021-03-01", "2021-04-01" }) {
            Fixtures::VaccinationSpec spec;
            spec.date = QString::fromLatin1(date);
            files.append(writeFile(home, spec.date + QStringLiteral(".txt"), Fixtures::vaccination(spec)));
        }
        // Puts one certificate in the store and leaves row 0 as the remembered position, which the
        // next start must not prefer to the file it is given.
        QVERIFY(run(home, QStringLiteral("select:0;report:stored"), { files.at(1) }, false));
        Fixtures::VaccinationSpec other;
        other.person.familyName = QStringLiteral("Anders");
        const QByteArray opened = Fixtures::vaccination(other);
        const QString file = writeFile(home, QStringLiteral("opened.txt"), opened);
        QVERIFY(run(home, QStringLiteral("wait:300;report:opened"), { file }, false));
        const QJsonObject shown = report(home, QStringLiteral("opened"));
        QCOMPARE(QByteArray::fromBase64(shown.value(QStringLiteral("selected")).toString().toLatin1()), opened);
        // The given name Erika is the fixture's default; only the family name was changed.
        // filter() looks for a part of a text, so the message may have more around it.
        QVERIFY(!shownTexts(shown).filter(QStringLiteral("Imported: Vaccination 2/2 (Erika Anders)")).isEmpty());

        // Starts without a file and selects row 0, so that the remembered position no longer comes
        // from the file opened before.
        QVERIFY(run(home, QStringLiteral("select:0;wait:300;report:again"), {}, false));
        QVERIFY(run(home, QStringLiteral("wait:300;report:duplicate"), { files.at(1) }, false));
        const QJsonObject duplicate = report(home, QStringLiteral("duplicate"));
        QFile stored(files.at(1));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // The file holds the bare payload, so its bytes can be compared directly with the selected
        // one.
        QCOMPARE(QByteArray::fromBase64(duplicate.value(QStringLiteral("selected")).toString().toLatin1()),
                 stored.readAll());
        QVERIFY(!shownTexts(duplicate).filter(QStringLiteral("Already stored: ")).isEmpty());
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
        // run() also demands a normal exit with code 0, so a file that cannot be imported must not
        // end the program.
        QVERIFY(run(home, QStringLiteral("report:start"), { bad }));
        const QJsonArray texts = report(home, QStringLiteral("start")).value(QStringLiteral("texts")).toArray();
        // With no texts at all the loop below would check nothing and pass.
        QVERIFY(!texts.isEmpty());
        for (const QJsonValue &text : texts)
            QVERIFY2(!text.toString().contains(QLatin1String("could not be imported")),
                     qUtf8Printable(text.toString()));
    }

    // The window shows what was imported, and keeps showing it while rows go elsewhere.
    void shownCodeFollowsTheImportAndStaysWhileRowsGo()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        Fixtures::RecoverySpec recovery;
        Fixtures::TestSpec test;
        // Test mode has four samples, rows 0 to 3. These two files make six rows, so the last one
        // is row 5.
        const QStringList files { writeFile(home, QStringLiteral("recovery.txt"), Fixtures::recovery(recovery)),
                                  writeFile(home, QStringLiteral("test.txt"), Fixtures::test(test)) };
        Fixtures::VaccinationSpec other;
        other.person.givenName = QStringLiteral("Otto");
        other.person.familyName = QStringLiteral("Anders");
        const QByteArray pasted = Fixtures::vaccination(other);
        // The last row selected, then another person's vaccination pasted: it lands before the selection.
        QVERIFY(run(home,
                    QStringLiteral("select:5;report:before;clipboard:%1;key:Ctrl+V;report:pasted;grab:pasted;"
                                   "remove:0;report:removed;grab:removed")
                        .arg(QString::fromLatin1(pasted)),
                    files));
        const auto selected = [&](const QString &name) {
            return QByteArray::fromBase64(report(home, name).value(QStringLiteral("selected")).toString().toLatin1());
        };
        QCOMPARE(report(home, QStringLiteral("before")).value(QStringLiteral("currentIndex")).toInt(), 5);
        QCOMPARE(selected(QStringLiteral("pasted")), pasted);
        QCOMPARE(Fixtures::readQrCode(QImage(home.filePath(QStringLiteral("pasted.png")))), pasted);
        // The new certificate landed above row 5 and became the current one. Had the selection
        // stayed with the old certificate, its index would have gone up to 6.
        QVERIFY(report(home, QStringLiteral("pasted")).value(QStringLiteral("currentIndex")).toInt() < 5);
        // The pasted one is still on screen, so the row removed was another above it, and the
        // selection moved along with its certificate.
        QCOMPARE(Fixtures::readQrCode(QImage(home.filePath(QStringLiteral("removed.png")))), pasted);
        QCOMPARE(selected(QStringLiteral("removed")), pasted);
    }

    // Under qt5ct without an icon theme the icons come from the compiled-in theme.
    void iconsUnderQt5ctWithoutAnIconTheme()
    {
        // The platform theme plugin is looked for in the plugin directory of the Qt this test runs
        // with.
        const QString plugin
            = QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes/libqt5ct.so");
        if (!QFile::exists(plugin))
            QSKIP("qt5ct is not installed (Debian package qt5ct)");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // run() makes this config directory the program's XDG_CONFIG_HOME, so qt5ct reads the file
        // written here. The directory has to exist first, and the file names no icon theme.
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("config/qt5ct"))));
        QVERIFY(!writeFile(home, QStringLiteral("config/qt5ct/qt5ct.conf"), "[Appearance]\nstyle=Fusion\n").isEmpty());
        QVERIFY(run(home, QStringLiteral("report:start;grab:start"), {}, true,
                    { { QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("qt5ct") } }));
        const QJsonArray rect = report(home, QStringLiteral("start")).value(QStringLiteral("menuButton")).toArray();
        // The button's x, y, width and height in the window. The size is checked before the four
        // values are used.
        QCOMPARE(rect.size(), 4);
        const QImage grab = QImage(home.filePath(QStringLiteral("start.png"))).convertToFormat(QImage::Format_RGB32);
        // Rounded outwards to whole pixels, then drawn in by 3 on each side, so that the button's
        // frame is not counted as part of the icon: 40 x 40 becomes 34 x 34.
        const QRect button
            = QRectF(rect.at(0).toDouble(), rect.at(1).toDouble(), rect.at(2).toDouble(), rect.at(3).toDouble())
                  .toAlignedRect()
                  .adjusted(3, 3, -3, -3);
        int dark = 0;
        // bottom() and right() of a QRect name the last pixel inside it, hence the <= in both
        // loops.
        for (int y = button.top(); y <= button.bottom(); ++y) {
            for (int x = button.left(); x <= button.right(); ++x)
                dark += qGray(grab.pixel(x, y)) < 110 ? 1 : 0;
        }
        // A button without its icon has a plain face. A few dark pixels are allowed for, and more
        // than 8 are taken as an icon.
        QVERIFY2(dark > 8, qPrintable(QStringLiteral("%1 dark pixels in the menu button").arg(dark)));
    }

    // At a phone's width with a larger font a long name wraps and nothing runs off the window.
    void longNameAtPhoneWidthWithALargerFont()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        Fixtures::VaccinationSpec spec;
        spec.person.givenName = QStringLiteral("Alexandra Friederike");
        spec.person.familyName = QStringLiteral("von Hohenzollern-Sigmaringen-Meckenburg");
        const QString file = writeFile(home, QStringLiteral("long.txt"), Fixtures::vaccination(spec));
        // 120 dpi against the usual 96 makes the fonts a quarter larger. Both pages are reported,
        // as each lays out the name in its own way.
        QVERIFY(run(home, QStringLiteral("report:code;grab:code;key:Ctrl+2;report:detail;grab:detail"), { file }, false,
                    { { QStringLiteral("SANIVO_PROBE_SIZE"), QStringLiteral("360x720") },
                      { QStringLiteral("SANIVO_FORCE_MOBILE"), QStringLiteral("1") },
                      { QStringLiteral("QT_FONT_DPI"), QStringLiteral("120") } }));
        for (const QString &name : { QStringLiteral("code"), QStringLiteral("detail") }) {
            const QJsonObject shown = report(home, name);
            // The window has to stay at 360. Content that needs more room would widen it or raise
            // its minimum width, which the next check looks at.
            QCOMPARE(shown.value(QStringLiteral("windowWidth")).toInt(), 360);
            QVERIFY(shown.value(QStringLiteral("minimumWidth")).toInt() <= 360);
            const QJsonArray texts = shown.value(QStringLiteral("textGeometry")).toArray();
            bool nameShown = false;
            for (const QJsonValue &value : texts) {
                const QJsonObject text = value.toObject();
                const QString what = text.value(QStringLiteral("text")).toString();
                nameShown = nameShown || what.contains(QLatin1String("Sigmaringen"));
                // Positions may be fractions of a pixel, so half a pixel is allowed at either
                // edge: 360.4 passes and 361 does not.
                QVERIFY2(text.value(QStringLiteral("left")).toDouble() >= -0.5
                             && text.value(QStringLiteral("right")).toDouble() <= 360.5,
                         qUtf8Printable(name + QStringLiteral(": ") + what));
                // A text can keep its item inside the window and still paint beyond it, so the
                // painted width is compared with the item's own.
                QVERIFY2(text.value(QStringLiteral("paintedWidth")).toDouble()
                             <= text.value(QStringLiteral("width")).toDouble() + 0.5,
                         qUtf8Printable(name + QStringLiteral(": ") + what));
            }
            // The limits above hold easily if the name is missing, so it must have been found on
            // each page. A part of it is enough for the search.
            QVERIFY(nameShown);
        }
    }

    // Selects the last of three rows, restarts without files and expects the same row and the same
    // certificate.
    void selectionIsRememberedAcrossARestart()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QStringList files;
        for (const char *date : { "2021-03-01", "2021-04-01", "2021-05-01" }) {
            Fixtures::VaccinationSpec spec;
            spec.date = QString::fromLatin1(date);
            files.append(writeFile(home, spec.date + QStringLiteral(".txt"), Fixtures::vaccination(spec)));
        }
        QVERIFY(run(home, QStringLiteral("select:2;report:before"), files, false));
        // No files here: files named at start would be shown in place of the remembered
        // certificate.
        QVERIFY(run(home, QStringLiteral("report:after"), {}, false));
        const QJsonObject before = report(home, QStringLiteral("before"));
        const QJsonObject after = report(home, QStringLiteral("after"));
        QCOMPARE(after.value(QStringLiteral("currentIndex")).toInt(), 2);
        QCOMPARE(after.value(QStringLiteral("selected")), before.value(QStringLiteral("selected")));
        // Two reports without a selection would be equal too, so the payload must not be empty.
        QVERIFY(!after.value(QStringLiteral("selected")).toString().isEmpty());

        // Test mode changes nothing of it.
        QVERIFY(run(home, QStringLiteral("select:1;report:demo")));
        // The test mode run selected row 1 in the same home. Finding row 2 again shows that it
        // kept its selection out of the settings.
        QVERIFY(run(home, QStringLiteral("report:again"), {}, false));
        QCOMPARE(report(home, QStringLiteral("again")).value(QStringLiteral("currentIndex")).toInt(), 2);
    }

    // The window opens at the size it was left at; test mode remembers nothing of it.
    void windowSizeIsRemembered()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QMap<QString, QString> size { { QStringLiteral("SANIVO_PROBE_SIZE"), QStringLiteral("640x480") } };
        // An empty value, not a missing one: run() sets 800x700 unless it is replaced, and the
        // window should open at the size it remembers.
        const QMap<QString, QString> asItOpens { { QStringLiteral("SANIVO_PROBE_SIZE"), QString() } };
        QVERIFY(run(home, QStringLiteral("wait:300"), {}, false, size));
        QVERIFY(run(home, QStringLiteral("report:reopened"), {}, false, asItOpens));
        QCOMPARE(report(home, QStringLiteral("reopened")).value(QStringLiteral("windowWidth")).toInt(), 640);
        // Another width than 640, in the same home, so that a size remembered from test mode would
        // show in the run after it.
        QVERIFY(run(home, QStringLiteral("wait:300"), {}, true,
                    { { QStringLiteral("SANIVO_PROBE_SIZE"), QStringLiteral("500x450") } }));
        QVERIFY(run(home, QStringLiteral("report:again"), {}, false, asItOpens));
        QCOMPARE(report(home, QStringLiteral("again")).value(QStringLiteral("windowWidth")).toInt(), 640);
    }

    // After a removal the remembered position may name no row: the last row is shown.
    void rememberedPositionBeyondTheRows()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QStringList files;
        for (const char *date : { "2021-03-01", "2021-04-01" }) {
            Fixtures::VaccinationSpec spec;
            spec.date = QString::fromLatin1(date);
            files.append(writeFile(home, spec.date + QStringLiteral(".txt"), Fixtures::vaccination(spec)));
        }
        // Row 1 is the last of two, and the program leaves it in its settings on the way out.
        QVERIFY(run(home, QStringLiteral("select:1;report:before"), files, false));
        const QString conf = home.filePath(QStringLiteral("config/sanivo/sanivo.conf"));
        QVERIFY(QFile::exists(conf));
        QFile file(conf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray settings = file.readAll();
        file.close();
        // If the settings were written in another form, the replacement below would change nothing
        // and the test would pass without trying its case.
        QVERIFY2(settings.contains("currentCertificateIndex=1"), settings.constData());
        settings.replace("currentCertificateIndex=1", "currentCertificateIndex=5");
        // Truncates the file, so that nothing of the old settings stays behind the new ones;
        // closing it writes them out before the program is started.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(settings) == settings.size());
        file.close();
        QVERIFY(run(home, QStringLiteral("report:after"), {}, false));
        const QJsonObject after = report(home, QStringLiteral("after"));
        // Position 5 with two rows becomes row 1, the last one.
        QCOMPARE(after.value(QStringLiteral("currentIndex")).toInt(), 1);
        QVERIFY(!after.value(QStringLiteral("payload")).toString().isEmpty());
    }
};

// This process needs no display of its own: the windows belong to the program it starts, and
// QImage works without a GUI application.
QTEST_GUILESS_MAIN(TestEndToEnd)

#include "tst_endtoend.moc"
