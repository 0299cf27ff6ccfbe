#include <certificatefixtures.h>
#include <documentfixtures.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// sanivo-inspect run as a user would: files in, JSON lines and messages out.
class TestInspect : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            qFatal("cannot write fixture");
        }
        return path;
    }

    struct Run
    {
        int exitCode = -1;
        QVector<QJsonObject> objects;
        QString errors;
    };

    Run inspect(const QStringList &args)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SANIVO_BINARY_DIR "/bin/sanivo-inspect"), args);
        Run run;
        if (!process.waitForFinished(60000)) {
            return run;
        }
        run.exitCode = process.exitCode();
        run.errors = QString::fromUtf8(process.readAllStandardError());
        const auto lines = process.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (!line.isEmpty()) {
                run.objects.append(QJsonDocument::fromJson(line).object());
            }
        }
        return run;
    }

private Q_SLOTS:
    void describesEveryProperty()
    {
        const QByteArray payload = Fixtures::vaccination({});
        const QString file = writeFile(QStringLiteral("vaccination.txt"), payload + '\n');
        const Run run = inspect({ file });
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.objects.size(), 1);
        const QJsonObject object = run.objects.first();
        QCOMPARE(object.value(QLatin1String("source")).toString(), file);
        QCOMPARE(object.value(QLatin1String("type")).toString(), QStringLiteral("vaccination"));
        QCOMPARE(object.value(QLatin1String("relevantUntil")).toString(), QStringLiteral("2022-06-01T10:00:00Z"));

        const QJsonObject p = object.value(QLatin1String("properties")).toObject();
        QCOMPARE(p.value(QLatin1String("name")).toString(), QStringLiteral("Erika Mustermann"));
        QCOMPARE(p.value(QLatin1String("dateOfBirth")).toString(), QStringLiteral("1964-08-12"));
        QCOMPARE(p.value(QLatin1String("dose")).toInt(), 2);
        QCOMPARE(p.value(QLatin1String("totalDoses")).toInt(), 2);
        QCOMPARE(p.value(QLatin1String("date")).toString(), QStringLiteral("2021-05-29"));
        QCOMPARE(p.value(QLatin1String("vaccine")).toString(), QStringLiteral("Comirnaty"));
        QCOMPARE(p.value(QLatin1String("vaccineUrl")).toString(),
                 QStringLiteral("https://ec.europa.eu/health/documents/community-register/html/h1528.htm"));
        QCOMPARE(p.value(QLatin1String("type")).toString(), QStringLiteral("Vaccination"));
        QCOMPARE(p.value(QLatin1String("signatureState")).toString(), QStringLiteral("UnknownSignature"));
        QCOMPARE(p.value(QLatin1String("certificateIssueDate")).toString(), QStringLiteral("2021-06-01T10:00:00Z"));
        QCOMPARE(QByteArray::fromBase64(p.value(QLatin1String("rawData")).toString().toLatin1()), payload);
    }

    void trustDirectoryValidatesTheSignature()
    {
        QTemporaryDir trust;
        QVERIFY(Fixtures::writeSignerCertificate(trust.path()));
        const QString file = writeFile(QStringLiteral("recovery.txt"), Fixtures::recovery({}));
        const Run run = inspect({ QStringLiteral("--trust-dir"), trust.path(), file });
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.objects.size(), 1);
        const QJsonObject p = run.objects.first().value(QLatin1String("properties")).toObject();
        QCOMPARE(p.value(QLatin1String("signatureState")).toString(), QStringLiteral("ValidSignature"));
        QCOMPARE(p.value(QLatin1String("validUntil")).toString(), QStringLiteral("2021-10-28"));
        QCOMPARE(p.value(QLatin1String("country")).toString(), QStringLiteral("DE"));
    }

    void documentsAndFailures()
    {
        using namespace DocumentFixtures;
        const QByteArray test = Fixtures::test({});
        const QString png
            = writeFile(QStringLiteral("test.png"), encoded(qrImage(QString::fromLatin1(test), 4), "PNG"));
        const QString again = writeFile(QStringLiteral("again.txt"), test);
        const QString nonsense = writeFile(QStringLiteral("nonsense.txt"), "nothing to see\n");

        const Run run = inspect({ png, again, nonsense });
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.objects.size(), 1); // the second file matched the first's certificate
        QCOMPARE(run.objects.first().value(QLatin1String("source")).toString(), png);
        QCOMPARE(run.objects.first().value(QLatin1String("type")).toString(), QStringLiteral("test"));
        const QJsonObject p = run.objects.first().value(QLatin1String("properties")).toObject();
        QCOMPARE(p.value(QLatin1String("result")).toString(), QStringLiteral("Negative"));
        QCOMPARE(p.value(QLatin1String("sampleTime")).toString(), QStringLiteral("2021-06-01T08:00:00Z"));
        QVERIFY2(run.errors.contains(QStringLiteral("No certificate found in ") + nonsense), qPrintable(run.errors));

        QCOMPARE(inspect({ png, again }).exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestInspect)
#include "tst_inspect.moc"
