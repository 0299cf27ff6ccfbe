// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "holdermatching.h"

#include <certificatefixtures.h>
#include <schemefixtures.h>
#include <whofixtures.h>

#include <orvohealthcertificateparser.h>

#include <QTest>

using HolderMatching::Holder;

// Who is one person: name pairs read from real certificates of the schemes.
class TestHolderMatching : public QObject
{
    Q_OBJECT

private:
    // An EU certificate: readable and standardised names, as its issuer writes them.
    static QByteArray eu(const QString &given, const QString &family, const QString &givenStandard,
                         const QString &familyStandard, const QString &dateOfBirth)
    {
        Fixtures::VaccinationSpec spec;
        spec.person = { given, family, givenStandard, familyStandard, dateOfBirth };
        return Fixtures::vaccination(spec);
    }

    // A card that has no standardised name.
    static QByteArray card(const QStringList &given, const QString &family, const QString &birthDate)
    {
        SchemeFixtures::ShcSpec spec;
        // The given names are a list, so a test can pass several words as separate entries or as
        // one.
        spec.given = given;
        spec.family = family;
        spec.birthDate = birthDate;
        return SchemeFixtures::shc(spec);
    }

    // Goes through the real parser, so a pair also covers how each scheme's record hands over its
    // names and date of birth.
    static Holder holder(const QByteArray &payload)
    {
        const QVariant record = OrvoHealthCertificateParser::parse(payload);
        // QVERIFY2 leaves the function by a plain return, which would not compile in one that
        // returns a Holder, hence the lambda. On failure it ends just the lambda; the test is
        // marked as failed and the code below still runs.
        [&] { QVERIFY2(record.isValid(), payload.constData()); }();
        return HolderMatching::holderOf(record);
    }

    // The same name for each holder, so the date of birth alone decides the grouping. The name is
    // given in the lower-case form that is compared, without going through a certificate.
    static Holder birth(const QString &dateOfBirth)
    {
        return { QStringLiteral("erika mustermann"), HolderMatching::birthKey(dateOfBirth), {} };
    }

private Q_SLOTS:
    void namePairs_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("match");
        const QString erika = QStringLiteral("Erika");
        const QString mustermann = QStringLiteral("Mustermann");
        const QString dob = QStringLiteral("1964-08-12");

        QTest::newRow("the same name and date of birth")
            << eu(erika, mustermann, QStringLiteral("ERIKA"), QStringLiteral("MUSTERMANN"), dob)
            << card({ erika }, mustermann, dob) << true;
        // The readable Greek name has no letter in common with the card's Latin one, so the match
        // has to come from ELENI and PAPADOPOULOU.
        QTest::newRow("standardised names decide over a name in another script")
            << eu(QStringLiteral("Ελένη"), QStringLiteral("Παπαδοπούλου"), QStringLiteral("ELENI"),
                  QStringLiteral("PAPADOPOULOU"), dob)
            << card({ QStringLiteral("Eleni") }, QStringLiteral("Papadopoulou"), dob) << true;
        // The readable names differ, "Müller" and "Mueller", and are equal only in their
        // standardised form.
        QTest::newRow("an umlaut as the transliteration writes it, by two issuers")
            << eu(QStringLiteral("Jürgen"), QStringLiteral("Müller"), QStringLiteral("JUERGEN"),
                  QStringLiteral("MUELLER"), dob)
            << eu(QStringLiteral("Juergen"), QStringLiteral("Mueller"), QStringLiteral("JUERGEN"),
                  QStringLiteral("MUELLER"), dob)
            << true;
        // Neither card has a standardised name, so here the readable ones are compared, with "ü"
        // reduced to "u".
        QTest::newRow("an umlaut without its dots")
            << card({ QStringLiteral("Jürgen") }, QStringLiteral("Müller"), dob)
            << card({ QStringLiteral("Jurgen") }, QStringLiteral("Muller"), dob) << true;
        // Dropping accents does not help here, as ß has no base letter; it has to become two
        // letters.
        QTest::newRow("ß as ss") << card({ QStringLiteral("Johann") }, QStringLiteral("Strauß"), dob)
                                 << card({ QStringLiteral("JOHANN") }, QStringLiteral("STRAUSS"), dob) << true;
        // The accented letters need lower-casing too: "É" and "é" must end up the same.
        QTest::newRow("case and accents") << card({ QStringLiteral("JOSÉ") }, QStringLiteral("GARCÍA"), dob)
                                          << card({ QStringLiteral("José") }, QStringLiteral("García"), dob) << true;
        QTest::newRow("family name first")
            << card({ erika }, mustermann, dob) << card({ mustermann }, erika, dob) << true;
        // '<' parts the words of a standardised name as the hyphen does in a readable one. Both
        // sides come to the same four words, though the second has the given names in its family
        // field.
        QTest::newRow("two given names and a double name, in either order")
            << eu(QStringLiteral("Erika Doerte"), QStringLiteral("Mustermann-Gabler"), QStringLiteral("ERIKA<DOERTE"),
                  QStringLiteral("MUSTERMANN<GABLER"), dob)
            << card({ QStringLiteral("Mustermann"), QStringLiteral("Gabler") }, QStringLiteral("Erika Doerte"), dob)
            << true;
        // The hyphen has to act as a space and the double space as a single one, but the
        // apostrophe must vanish: as a space it would make two words of "O’Brien" and miss
        // "OBrien".
        QTest::newRow("hyphens, apostrophes and spaces collapsed")
            << card({ QStringLiteral("Anna-Lena") }, QStringLiteral("O’Brien"), dob)
            << card({ QStringLiteral("Anna  Lena") }, QStringLiteral("OBrien"), dob) << true;
        QTest::newRow("a year of birth only")
            << card({ erika }, mustermann, QStringLiteral("1964")) << card({ erika }, mustermann, dob) << true;
        QTest::newRow("a year and month of birth")
            << eu(erika, mustermann, QStringLiteral("ERIKA"), QStringLiteral("MUSTERMANN"), QStringLiteral("1964-08"))
            << card({ erika }, mustermann, dob) << true;

        {
            // One text holds the whole name here, and the comma after the family name must not
            // become part of a word.
            WhoFixtures::IcvpSpec icvp;
            icvp.name = QStringLiteral("Mustermann, Erika");
            icvp.dob = QStringLiteral("1964-08");
            WhoFixtures::DdccSpec ddcc;
            ddcc.name = QStringLiteral("Erika Mustermann");
            ddcc.birthDate = QStringLiteral("1964-08-12");
            QTest::newRow("WHO certificates: a year and month of birth, the name reversed")
                << WhoFixtures::icvp(icvp) << WhoFixtures::ddccVaccination(ddcc) << true;
        }

        // Two full dates must be equal; a single day's difference keeps the holders apart.
        QTest::newRow("another date of birth")
            << card({ erika }, mustermann, dob) << card({ erika }, mustermann, QStringLiteral("1964-08-13")) << false;
        QTest::newRow("a married name alone")
            << card({ erika }, mustermann, dob) << card({ erika }, QStringLiteral("Gabler"), dob) << false;
        // The holders share two words, but "gabler" is left over on one side. A match needs all
        // words of both names.
        QTest::newRow("a double name against one of its parts")
            << card({ erika }, QStringLiteral("Mustermann-Gabler"), dob) << card({ erika }, mustermann, dob) << false;
        QTest::newRow("parent and child of one name")
            << card({ QStringLiteral("Max") }, mustermann, dob)
            << card({ QStringLiteral("Max") }, mustermann, QStringLiteral("1990-03-01")) << false;
        QTest::newRow("a year of birth of another year")
            << card({ erika }, mustermann, QStringLiteral("1965")) << card({ erika }, mustermann, dob) << false;
        // The year agrees, yet a partial date must agree in each part it has, and July is not
        // August.
        QTest::newRow("a year and month of another month")
            << card({ erika }, mustermann, QStringLiteral("1964-07")) << card({ erika }, mustermann, dob) << false;
        // An empty date must not count as a partial date that fits everything, or all people of
        // one name without a date would run together.
        QTest::newRow("no date of birth against one")
            << card({ erika }, mustermann, QString()) << card({ erika }, mustermann, dob) << false;
        // Only the EU transliteration writes an umlaut out; elsewhere the holder joins them.
        QTest::newRow("an umlaut against its written-out form outside the EU transliteration")
            << card({ QStringLiteral("Jürgen") }, QStringLiteral("Müller"), dob)
            << card({ QStringLiteral("Juergen") }, QStringLiteral("Mueller"), dob) << false;
    }

    void namePairs()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, match);
        const QVector<Holder> holders { holder(first), holder(second) };
        // The two empty sets mean that no holders have been joined or parted by hand, so names and
        // dates alone decide. The result has one person number for each holder, in the order of
        // the input.
        const QVector<int> people = HolderMatching::group(holders, {}, {});
        // There are two holders, so first and last are the whole result. The numbers are compared
        // with each other, because the question is just whether they agree.
        QCOMPARE(people.constFirst() == people.constLast(), match);
    }

    // The key keeps as much of the date as can be relied on: day, month or year, and an empty text
    // where not even a year can be read.
    void birthKey_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("key");
        QTest::newRow("a full date") << QStringLiteral("1964-08-12") << QStringLiteral("1964-08-12");
        // The time is cut off, so that it does not part this holder from one with the plain date.
        QTest::newRow("a date-time, as some issuers write it")
            << QStringLiteral("1964-08-12T00:00:00") << QStringLiteral("1964-08-12");
        QTest::newRow("year and month") << QStringLiteral("1964-08") << QStringLiteral("1964-08");
        QTest::newRow("a year") << QStringLiteral(" 1964 ") << QStringLiteral("1964");
        // Zeros mean an unknown month and day, so the key falls back to the year and can still
        // match a fuller date.
        QTest::newRow("month and day written as zeros") << QStringLiteral("1964-00-00") << QStringLiteral("1964");
        // 30 February falls back to the year and not to "1964-02": once the date is invalid, its
        // month is not kept either.
        QTest::newRow("a day that does not exist") << QStringLiteral("1964-02-30") << QStringLiteral("1964");
        QTest::newRow("nothing") << QString() << QString();
        // The day stands first here. The text is not reordered or guessed at, so a holder with
        // such a date is treated as one without any.
        QTest::newRow("garbage") << QStringLiteral("12.08.1964") << QString();
        QTest::newRow("too short") << QStringLiteral("196") << QString();
    }

    void birthKey()
    {
        QFETCH(QString, written);
        QFETCH(QString, key);
        QCOMPARE(HolderMatching::birthKey(written), key);
    }

    // A partial date belongs to the one fuller date it fits; between two it stays apart.
    void partialDates_data()
    {
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QVector<int>>("people");
        // 1964 fits both of the others, but these fit each other and are one person, so there is
        // nothing to choose between.
        QTest::newRow("year, month and day: one person")
            << QStringList { QStringLiteral("1964"), QStringLiteral("1964-08"), QStringLiteral("1964-08-12") }
            << QVector<int> { 0, 0, 0 };
        // 1964 fits both full dates. Joining it to both would make one person of two who differ,
        // and joining it to one would be a guess, so it gets a number of its own.
        QTest::newRow("a year between two dates of that year")
            << QStringList { QStringLiteral("1964-08-12"), QStringLiteral("1964"), QStringLiteral("1964-09-01") }
            << QVector<int> { 0, 1, 2 };
        // 1964-09 does not fit 12 August, which leaves 1 September as its one partner; the two
        // share number 1.
        QTest::newRow("a month that only one of them lies in")
            << QStringList { QStringLiteral("1964-08-12"), QStringLiteral("1964-09"), QStringLiteral("1964-09-01") }
            << QVector<int> { 0, 1, 1 };
    }

    void partialDates()
    {
        QFETCH(QStringList, dates);
        QFETCH(QVector<int>, people);
        QVector<Holder> holders;
        // qAsConst keeps the loop from detaching, and so copying, the shared list.
        for (const QString &date : qAsConst(dates)) {
            holders.append(birth(date));
        }
        // The numbers themselves are compared here: people are numbered from 0 in the order in
        // which their first holder appears.
        QCOMPARE(HolderMatching::group(holders, {}, {}), people);
    }

    void sameAndApart()
    {
        const Holder erika = birth(QStringLiteral("1964-08-12"));
        const Holder year = birth(QStringLiteral("1964"));
        const Holder gabler { QStringLiteral("erika gabler"), QStringLiteral("1964-08-12"), {} };
        const QVector<Holder> holders { erika, year, gabler };
        // With no choices by hand the year joins the full date of the same name, while Gabler
        // stays apart despite the equal date.
        QCOMPARE(HolderMatching::group(holders, {}, {}), (QVector<int> { 0, 0, 1 }));
        // The pair names Gabler and the full date, not the year. The year still ends up with both,
        // as it already belongs to Erika's full date. The keys are handed over in the opposite
        // order to the holders.
        const QSet<HolderMatching::KeyPair> same { HolderMatching::keyPair(gabler.key(), erika.key()) };
        QCOMPARE(HolderMatching::group(holders, same, {}), (QVector<int> { 0, 0, 0 }));
        // A pair kept apart overrules the match that the year and the full date make on their own,
        // so 0, 0, 1 becomes 0, 1, 2.
        const QSet<HolderMatching::KeyPair> apart { HolderMatching::keyPair(year.key(), erika.key()) };
        QCOMPARE(HolderMatching::group(holders, {}, apart), (QVector<int> { 0, 1, 2 }));
    }
};

QTEST_GUILESS_MAIN(TestHolderMatching)
#include "tst_holdermatching.moc"
