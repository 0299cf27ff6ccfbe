// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "orvohealthcertificate.h"
#include "orvohealthcertificateclock.h"
#include "orvohealthcertificateparser.h"
#include "orvorecoverycertificate.h"
#include "orvotestcertificate.h"
#include "orvovaccinationcertificate.h"
#include "trust/truststore.h"
#include "valuesets.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// Turns a compared value into text for a failure message. Enumerators are shown as their number;
// other types go through QVariant, which writes a date in ISO form and gives an empty text for a
// type it cannot convert.
template<typename T>
QString describe(const T &value)
{
    if constexpr (std::is_enum_v<T>) {
        return QString::number(static_cast<int>(value));
    } else {
        return QVariant::fromValue(value).toString();
    }
}
} // namespace

// Returns the message from the enclosing function, so it only fits functions that return a
// QString, such as check(). Each argument is evaluated once and kept in a copy. The two-argument
// arg() fills both places at once, so a "%2" inside the actual value is not replaced.
#define EXPECT_EQ(actual, expected)                                                                                    \
    do {                                                                                                               \
        const auto a_ = (actual);                                                                                      \
        const auto e_ = (expected);                                                                                    \
        if (!(a_ == e_)) {                                                                                             \
            return QStringLiteral(#actual " is \"%1\", expected \"%2\"").arg(describe(a_), describe(e_));              \
        }                                                                                                              \
    } while (false)
// The message has to be a string literal because QStringLiteral builds it at compile time.
#define EXPECT_TRUE(condition, message)                                                                                \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            return QStringLiteral(message);                                                                            \
        }                                                                                                              \
    } while (false)
#define EXPECT_TRUE1(condition) EXPECT_TRUE(condition, #condition)

// Runs the public EU test certificates through the parser. A step whose flag
// is missing is not checked; a false flag means the step must fail.
class DgcTestDataTest : public QObject
{
    Q_OBJECT
private:
    // The two literals are joined by the compiler, so the macro has to expand to a quoted string.
    static QString dataDir() { return QStringLiteral(SANIVO_PUBLIC_TESTDATA_DIR "/dgc-testdata"); }

    // Flags, also where a file nests its expected results twice.
    static QJsonObject expectedResults(const QJsonObject &file)
    {
        // Without the object the flags stay empty, and then no step is checked. Where both levels
        // hold a flag, the nested one wins, because insert() replaces the value of an existing
        // key.
        QJsonObject flags = file.value(QLatin1String("EXPECTEDRESULTS")).toObject();
        const QJsonObject nested = flags.value(QLatin1String("EXPECTEDRESULTS")).toObject();
        for (auto it = nested.begin(); it != nested.end(); ++it) {
            flags.insert(it.key(), it.value());
        }
        return flags;
    }

    // Rebuilds a readable name from the form with "<" between the words: "ANNA<MARIA" becomes
    // "Anna Maria". Doubled separators leave empty parts, which are skipped.
    static QString readable(const QString &t)
    {
        QStringList words;
        for (const auto &w : t.split(QLatin1Char('<'), Qt::SkipEmptyParts)) {
            words << w.left(1).toUpper() + w.mid(1).toLower();
        }
        return words.join(QLatin1Char(' '));
    }

    // Given name first, then family name, each falling back on its own to the transliterated field
    // when it is blank: an empty "gn" with "gnt" ERIKA and "fn" Muster gives "Erika Muster".
    static QString expectedName(const QJsonObject &nam)
    {
        QString given = nam.value(QLatin1String("gn")).toString().trimmed();
        QString family = nam.value(QLatin1String("fn")).toString().trimmed();
        if (given.isEmpty()) {
            given = readable(nam.value(QLatin1String("gnt")).toString());
        }
        if (family.isEmpty()) {
            family = readable(nam.value(QLatin1String("fnt")).toString());
        }
        // The pattern matches any text of at least one character, so an empty part is dropped and
        // leaves no stray blank at either end.
        return QStringList { given, family }.filter(QRegularExpression(QStringLiteral("."))).join(QLatin1Char(' '));
    }

    // Uses the first ten characters, so "2021-05-24T10:00:00Z" gives 2021-05-24. Shorter text,
    // such as a year alone, gives an invalid date. Two invalid dates compare equal, so the
    // certificate is then expected to have no date either.
    static QDate date(const QJsonValue &v)
    {
        const QString s = v.toString();
        return s.size() >= 10 ? QDate::fromString(s.left(10), Qt::ISODate) : QDate();
    }

    // Picks the entry that the parsed certificate is expected to show when there are several: the
    // highest dose, then the latest date. Doses 1 and 2 give the second one whatever their dates.
    // Entries without "dn" count as dose 0, so the date alone decides between them. An empty array
    // gives an empty object, which the callers test for.
    static QJsonObject chosenEntry(const QJsonArray &entries, const char *dateKey)
    {
        QJsonObject best;
        for (const auto &e : entries) {
            const auto o = e.toObject();
            const int dose = o.value(QLatin1String("dn")).toInt();
            const int bestDose = best.value(QLatin1String("dn")).toInt();
            // The first entry is always taken, even with neither dose nor date. Dates are compared
            // as text, which orders ISO dates correctly as long as they are written alike; on a
            // full tie the earlier entry stays.
            if (best.isEmpty() || dose > bestDose
                || (dose == bestDose
                    && o.value(QLatin1String(dateKey)).toString() > best.value(QLatin1String(dateKey)).toString())) {
                best = o;
            }
        }
        return best;
    }

    // Known exceptions: cases where this library deliberately differs from the expected result.
    static const char *knownException(const QString &file)
    {
        // The keys are paths relative to dataDir(), the same text that names the test rows, so a
        // renamed or moved file loses its exception.
        static const QHash<QString, const char *> exceptions = {
            { QStringLiteral("FR/2DCode/raw/test_pcr_ok.json"),
              "the file's JSON gives another sample time (12:34:56Z) than its signed payload (14:34:56Z)" },
            { QStringLiteral("PL/1.3.0/2DCode/raw/1.json"),
              "the file's JSON describes another person than its payload" },
            { QStringLiteral("PL/1.3.0/2DCode/raw/5.json"),
              "the file's JSON describes another person than its payload" },
            { QStringLiteral("PL/1.0.0/2DCode/raw/10.json"), signerAfterIssue },
            { QStringLiteral("PL/1.2.1/2DCode/raw/10.json"), signerAfterIssue },
            { QStringLiteral("PL/1.3.0/2DCode/raw/10.json"), signerAfterIssue },
        };
        // A file that is not listed gives a null pointer, which testData() takes as "no
        // exception".
        return exceptions.value(file);
    }
    static constexpr const char *signerAfterIssue
        = "issued (iat 2021-04-18) before its signer certificate became valid (2021-05-24): we reject that signature";

    // Follows the order of the steps: decoding, fields, signature, expiry. The first mismatch
    // returns its message; an empty string means that everything checked was right. Returning text
    // instead of using QVERIFY here leaves testData() a single check to which an expected failure
    // can apply.
    static QString check(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE1(file.open(QIODevice::ReadOnly));
        const QJsonObject test = QJsonDocument::fromJson(file.readAll()).object();
        // Broken JSON also ends up as an empty object. Without this check it would have no flags
        // and could pass with hardly any step looked at.
        EXPECT_TRUE1(!test.isEmpty());
        const QJsonObject flags = expectedResults(test);
        const QJsonObject context = test.value(QLatin1String("TESTCTX")).toObject();
        auto flag = [&](const char *name) { return flags.value(QLatin1String(name)); };
        // Only an explicit false counts as "must fail". toBool() alone gives false for a missing
        // flag too, which would turn a step that is not to be checked into one that has to fail.
        auto failsAt = [&](const char *name) { return flag(name).isBool() && !flag(name).toBool(); };

        // The store is shared by all rows. Without clearing it, a signer added for an earlier file
        // could verify this one, so the signature has to depend on this file's certificate alone.
        TrustStore::instance().clear();
        TrustStore::instance().addCertificate(
            QByteArray::fromBase64(context.value(QLatin1String("CERTIFICATE")).toString().toLatin1()));
        QDateTime clock
            = QDateTime::fromString(context.value(QLatin1String("VALIDATIONCLOCK")).toString(), Qt::ISODate);
        // A time written without an offset is parsed as local time. setTimeSpec() keeps the digits
        // and only changes their meaning, so 18:00 becomes 18:00 UTC and the outcome does not
        // depend on the machine's time zone.
        if (clock.isValid() && clock.timeSpec() == Qt::LocalTime) {
            clock.setTimeSpec(Qt::UTC);
        }

        const QVariant parsed
            = OrvoHealthCertificateParser::parse(test.value(QLatin1String("PREFIX")).toString().toUtf8());
        // The parser does all of these steps in one call and gives a null result whichever of them
        // fails, so the four flags share one check.
        const bool decodeFails = failsAt("EXPECTEDUNPREFIX") || failsAt("EXPECTEDB45DECODE")
            || failsAt("EXPECTEDCOMPRESSION") || failsAt("EXPECTEDDECODE");
        if (decodeFails) {
            EXPECT_TRUE(parsed.isNull(), "decoded a payload that must fail to decode");
            return QString();
        }

        OrvoHealthCertificate::SignatureValidation state = OrvoHealthCertificate::UncheckedSignature;
        QDateTime issued, expires;
        const QJsonObject dcc = test.value(QLatin1String("JSON")).toObject();
        // The fields are compared only where the file says that decoding succeeds and also gives
        // the content to compare with. The signature and expiry checks below do not need it.
        const bool checkFields = flag("EXPECTEDDECODE").toBool() && !dcc.isEmpty();
        const QString name = expectedName(dcc.value(QLatin1String("nam")).toObject());
        const QDate dob = date(dcc.value(QLatin1String("dob")));

        // Each branch copies the state and both dates out of its certificate, so that the checks
        // after the branches are the same for all three types.
        if (parsed.userType() == qMetaTypeId<OrvoVaccinationCertificate>()) {
            const auto c = parsed.value<OrvoVaccinationCertificate>();
            state = c.signatureState();
            issued = c.certificateIssueDate();
            expires = c.certificateExpiryDate();
            if (checkFields) {
                const auto v = chosenEntry(dcc.value(QLatin1String("v")).toArray(), "dt");
                EXPECT_TRUE(!v.isEmpty(), "decoded as a vaccination");
                EXPECT_EQ(c.name(), name);
                EXPECT_EQ(c.dateOfBirth(), dob);
                // A missing number is 0 in the JSON value, so the certificate is then expected to
                // report 0 as well.
                EXPECT_EQ(c.dose(), v.value(QLatin1String("dn")).toInt());
                EXPECT_EQ(c.totalDoses(), v.value(QLatin1String("sd")).toInt());
                EXPECT_EQ(c.date(), date(v.value(QLatin1String("dt"))));
                EXPECT_EQ(c.country(), v.value(QLatin1String("co")).toString());
                EXPECT_EQ(c.certificateIssuer(), v.value(QLatin1String("is")).toString());
                EXPECT_EQ(c.certificateId(), v.value(QLatin1String("ci")).toString());
                // The expected name comes from the same tables, so these lines show that the right
                // field is looked up in the right value set, not that the wording of a name is
                // correct.
                EXPECT_EQ(c.disease(), ValueSets::disease(v.value(QLatin1String("tg")).toString()));
                EXPECT_EQ(c.vaccine(), ValueSets::product(v.value(QLatin1String("mp")).toString()));
                EXPECT_EQ(c.vaccineType(), ValueSets::vaccineType(v.value(QLatin1String("vp")).toString()));
                EXPECT_EQ(c.manufacturer(), ValueSets::manufacturer(v.value(QLatin1String("ma")).toString()));
            }
        } else if (parsed.userType() == qMetaTypeId<OrvoTestCertificate>()) {
            const auto c = parsed.value<OrvoTestCertificate>();
            state = c.signatureState();
            issued = c.certificateIssueDate();
            expires = c.certificateExpiryDate();
            if (checkFields) {
                const auto t = chosenEntry(dcc.value(QLatin1String("t")).toArray(), "sc");
                EXPECT_TRUE(!t.isEmpty(), "decoded as a test");
                EXPECT_EQ(c.name(), name);
                EXPECT_EQ(c.dateOfBirth(), dob);
                // Times compare equal when they are the same instant: 14:34:56+02:00 matches
                // 12:34:56Z. Converting to UTC only makes the message easier to read.
                EXPECT_EQ(c.sampleTime(),
                          QDateTime::fromString(t.value(QLatin1String("sc")).toString(), Qt::ISODate).toUTC());
                EXPECT_EQ(c.country(), t.value(QLatin1String("co")).toString());
                EXPECT_EQ(c.certificateIssuer(), t.value(QLatin1String("is")).toString());
                EXPECT_EQ(c.certificateId(), t.value(QLatin1String("ci")).toString());
                EXPECT_EQ(c.testType(), ValueSets::testType(t.value(QLatin1String("tt")).toString()));
                const QString tr = t.value(QLatin1String("tr")).toString();
                // Any code other than these two, a missing one included, is expected as Unknown.
                EXPECT_EQ(int(c.result()),
                          int(tr == QLatin1String("260373001")       ? OrvoTestCertificate::Positive
                                  : tr == QLatin1String("260415000") ? OrvoTestCertificate::Negative
                                                                     : OrvoTestCertificate::Unknown));
                const QString nm = t.value(QLatin1String("nm")).toString();
                // The name given in the certificate takes precedence; only when it is empty is the
                // device code in "ma" looked up instead.
                EXPECT_EQ(c.testName(),
                          nm.isEmpty() ? ValueSets::testDevice(t.value(QLatin1String("ma")).toString()) : nm);
                EXPECT_EQ(c.testCenter(), t.value(QLatin1String("tc")).toString());
            }
        } else if (parsed.userType() == qMetaTypeId<OrvoRecoveryCertificate>()) {
            const auto c = parsed.value<OrvoRecoveryCertificate>();
            state = c.signatureState();
            issued = c.certificateIssueDate();
            expires = c.certificateExpiryDate();
            if (checkFields) {
                const auto r = chosenEntry(dcc.value(QLatin1String("r")).toArray(), "fr");
                EXPECT_TRUE(!r.isEmpty(), "decoded as a recovery");
                EXPECT_EQ(c.name(), name);
                EXPECT_EQ(c.dateOfBirth(), dob);
                EXPECT_EQ(c.dateOfPositiveTest(), date(r.value(QLatin1String("fr"))));
                // Both ends of the validity period go through date(), so an end that the file
                // leaves out has to be invalid in the certificate as well.
                EXPECT_EQ(c.validFrom(), date(r.value(QLatin1String("df"))));
                EXPECT_EQ(c.validUntil(), date(r.value(QLatin1String("du"))));
                EXPECT_EQ(c.certificateIssuer(), r.value(QLatin1String("is")).toString());
                EXPECT_EQ(c.certificateId(), r.value(QLatin1String("ci")).toString());
            }
        } else {
            // Only a decode step without a flag may end in nothing: then the steps after it cannot pass either.
            EXPECT_TRUE(!flag("EXPECTEDDECODE").toBool() && !flag("EXPECTEDVERIFY").toBool()
                            && !flag("EXPECTEDKEYUSAGE").toBool() && !flag("EXPECTEDEXPIRATIONCHECK").toBool(),
                        "no certificate decoded");
            return QString();
        }

        // Tested before EXPECTEDVERIFY because one state has to answer for both flags. A signer
        // that may not sign this kind of certificate has to give exactly InvalidSignature, while a
        // failed verification accepts every state except ValidSignature, an unknown signer among
        // them. With neither flag set, the state is not looked at.
        if (failsAt("EXPECTEDKEYUSAGE")) {
            EXPECT_EQ(state, OrvoHealthCertificate::InvalidSignature);
        } else if (failsAt("EXPECTEDVERIFY")) {
            EXPECT_TRUE(state != OrvoHealthCertificate::ValidSignature, "a signature that must fail verifies");
        } else if (flag("EXPECTEDVERIFY").toBool() || flag("EXPECTEDKEYUSAGE").toBool()) {
            EXPECT_EQ(state, OrvoHealthCertificate::ValidSignature);
        }

        if (flag("EXPECTEDEXPIRATIONCHECK").isBool() && clock.isValid()) {
            // Both ends are inclusive, and a missing date leaves its side open. Issued 2021-05-01
            // and expiring 2022-05-01, a certificate is current at 2021-06-01 and no longer at
            // 2022-05-02.
            const bool current = (!issued.isValid() || issued <= clock) && (!expires.isValid() || clock <= expires);
            EXPECT_EQ(current, flag("EXPECTEDEXPIRATIONCHECK").toBool());
        }
        return QString();
    }

private Q_SLOTS:
    void cleanup() { OrvoHealthCertificateClock::setCurrentDateTime({}); }

    void testData_data()
    {
        QTest::addColumn<QString>("path");
        QDirIterator it(dataDir(), { QStringLiteral("*.json") }, QDir::Files, QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext()) {
            files << it.next();
        }
        // The directory iterator promises no order; sorting keeps the rows in the same order on
        // every machine.
        files.sort();
        // Names the folder when the test data is absent, instead of leaving a test without rows.
        QVERIFY2(!files.isEmpty(), qPrintable(dataDir()));
        for (const auto &f : files) {
            QTest::newRow(qPrintable(QDir(dataDir()).relativeFilePath(f))) << f;
        }
    }

    void testData()
    {
        QFETCH(QString, path);
        const QString failure = check(path);
        // An expected failure applies to the next check only, so it has to be announced right
        // before QVERIFY2 and after check() has run. If a listed file passes after all, Qt Test
        // reports an unexpected pass as a failure, which shows that its exception is outdated.
        if (const char *reason = knownException(QDir(dataDir()).relativeFilePath(path))) {
            QEXPECT_FAIL("", reason, Continue);
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QTEST_GUILESS_MAIN(DgcTestDataTest)
#include "dgctestdatatest.moc"
