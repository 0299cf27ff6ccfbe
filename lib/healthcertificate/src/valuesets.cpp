// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "valuesets.h"

#include <QHash>

// Marks the display texts the detail sheets translate, in the context "value set", for
// xgettext; the tables hold the English texts themselves.
#define I18NC_NOOP(context, text) text

namespace {
// Turns the codes found in EU health certificates into display names. The constant arrays of Entry
// rows are the source data, one array for each public function. On its first call a function has
// makeTable build a hash from its array, keeps that hash for the life of the program and answers
// this and later calls through lookup. A code without a row comes back unchanged, and callers rely
// on that to tell a known code from an unknown one. Rows are plain pointers to string literals, so
// the arrays need no start-up code.
struct Entry
{
    const char *code;
    const char *name;
};

// A code listed here takes precedence over the ICVP table: WhoDecoder::diseaseName asks this set
// first and turns to IcvpCodes only when the code comes back unchanged.
constexpr Entry disease[] = {
    { "840539006", "COVID-19" },
};

// Each name is wrapped in the marker macro because it is ordinary English that can be translated.
// The macro expands to the bare text, so it has no effect at run time, but a new row without it
// would not be picked up by xgettext under the "value set" context. The codes are mixed, some all
// digits and one with letters, which is why they are kept as text and not as numbers.
constexpr Entry vaccineType[] = {
    { "1119305005", I18NC_NOOP("value set", "SARS-CoV-2 antigen vaccine") },
    { "1119349007", I18NC_NOOP("value set", "SARS-CoV-2 mRNA vaccine") },
    { "J07BX03", I18NC_NOOP("value set", "covid-19 vaccines") },
    { "1162643001", I18NC_NOOP("value set", "SARS-CoV-2 recombinant spike protein antigen vaccine") },
    { "1157024006", I18NC_NOOP("value set", "Inactivated whole SARS-CoV-2 antigen vaccine") },
    { "29061000087103", I18NC_NOOP("value set", "COVID-19 non-replicating viral vector vaccine") },
    { "28531000087107", I18NC_NOOP("value set", "COVID-19 vaccine") },
    { "30141000087107", I18NC_NOOP("value set", "SARS-CoV-2 virus-like particle antigen vaccine") },
    { "1187593009", I18NC_NOOP("value set", "SARS-CoV-2 DNA plasmid encoding spike protein vaccine") },
};

// Brand names stay the same in all languages, so the rows carry no translation marker. Some codes
// are authorisation numbers with slashes and others are spelled-out names; both are compared as
// whole strings, character for character. A status remark in brackets may stay in a row as the
// register gives it, since makeTable strips the two known ones, " (deprecated)" and " (inactive)".
// Other bracketed text is kept as part of the name.
constexpr Entry product[] = {
    { "EU/1/20/1528", "Comirnaty" },
    { "EU/1/20/1507", "Spikevax" },
    { "EU/1/21/1529", "Vaxzevria" },
    { "EU/1/20/1525", "Jcovden" },
    { "CVnCoV", "CVnCoV" },
    { "NVX-CoV2373", "NVX-CoV2373 (deprecated) (inactive)" },
    { "Sputnik-V", "Sputnik-V" },
    { "Convidecia", "Convidecia" },
    { "EpiVacCorona", "EpiVacCorona" },
    { "BBIBP-CorV", "BBIBP-CorV" },
    { "Inactivated-SARS-CoV-2-Vero-Cell", "Inactivated SARS-CoV-2 (Vero Cell) (deprecated) (inactive)" },
    { "CoronaVac", "CoronaVac" },
    { "Covaxin", "Covaxin" },
    { "Covishield", "Covishield" },
    { "Covid-19-recombinant", "Covid-19 (recombinant)" },
    { "R-COVI", "R-COVI" },
    { "CoviVac", "CoviVac" },
    { "Sputnik-Light", "Sputnik Light" },
    { "Hayat-Vax", "Hayat-Vax" },
    { "Abdala", "Abdala" },
    { "WIBP-CorV", "WIBP-CorV" },
    { "MVC-COV1901", "MVC COVID-19 vaccine" },
    { "EU/1/21/1618", "Nuvaxovid" },
    { "Covovax", "Covovax" },
    { "Vidprevtyn", "Vidprevtyn (deprecated) (inactive)" },
    { "VLA2001", "VLA2001 (deprecated) (inactive)" },
    { "EpiVacCorona-N", "EpiVacCorona-N" },
    { "Sputnik-M", "Sputnik M" },
    { "Covid-19-adsorvida-inativada", "Vacina adsorvida covid-19 (inativada)" },
    { "NVSI-06-08", "NVSI-06-08" },
    { "YS-SC2-010", "YS-SC2-010" },
    { "SCTV01C", "SCTV01C" },
    { "Covifenz", "Covifenz" },
    { "AZD2816", "AZD2816" },
    { "Soberana-02", "Soberana 02" },
    { "Soberana-Plus", "Soberana Plus" },
    { "EU/1/21/1624", "COVID-19 Vaccine Valneva" },
    { "EU/1/21/1580", "VidPrevtyn Beta" },
    { "EU/1/22/1709", "Bimervax" },
};

// Codes are either organisation numbers with the "ORG-" prefix or hyphenated names. The names are
// proper names and carry no translation marker. The order of the rows has no meaning, because they
// end up in a hash.
constexpr Entry manufacturer[] = {
    { "ORG-100001699", "AstraZeneca AB" },
    { "ORG-100030215", "Biontech Manufacturing GmbH" },
    { "ORG-100001417", "Janssen-Cilag International" },
    { "ORG-100031184", "Moderna Biotech Spain S.L." },
    { "ORG-100006270", "Curevac AG" },
    { "ORG-100013793", "CanSino Biologics" },
    { "ORG-100020693", "China Sinopharm International Corp. - Beijing location" },
    { "ORG-100010771", "Sinopharm Weiqida Europe Pharmaceutical s.r.o. - Prague location" },
    { "ORG-100024420", "Sinopharm Zhijun (Shenzhen) Pharmaceutical Co. Ltd. - Shenzhen location" },
    { "ORG-100032020", "Novavax CZ a.s." },
    { "Gamaleya-Research-Institute", "Gamaleya Research Institute" },
    { "Vector-Institute", "Vector Institute" },
    { "Sinovac-Biotech", "Sinovac Biotech" },
    { "Bharat-Biotech", "Bharat Biotech" },
    { "ORG-100001981", "Serum Institute Of India Private Limited" },
    { "Fiocruz", "Fiocruz" },
    { "ORG-100007893", "R-Pharm CJSC" },
    { "Chumakov-Federal-Scientific-Center",
      "Chumakov Federal Scientific Center for Research and Development of Immune-and-Biological Products" },
    { "ORG-100023050", "Gulf Pharmaceutical Industries" },
    { "CIGB", "Center for Genetic Engineering and Biotechnology" },
    { "Sinopharm-WIBP", "Sinopharm - Wuhan Institute of Biological Products" },
    { "ORG-100033914", "Medigen Vaccine Biologics Corporation" },
    { "ORG-100000788", "Sanofi Pasteur" },
    { "ORG-100036422", "Valneva France" },
    { "Instituto-Butantan", "Instituto Butantan" },
    { "NVSI", "National Vaccine and Serum Institute, China" },
    { "Yisheng-Biopharma", "Yisheng Biopharma" },
    { "ORG-100026614", "Sinocelltech Ltd." },
    { "ORG-100008549", "Medicago Inc." },
    { "Finlay-Institute", "Finlay Institute of Vaccines" },
    { "ORG-100036914", "Hipra Human Health S.L." },
};

// WhoDecoder::fillDdccTest compares the first code, LP6464-4, directly to set its nucleic acid
// flag. That check does not go through this table, so a change to the code here has to be made
// there as well.
constexpr Entry testType[] = {
    { "LP6464-4", I18NC_NOOP("value set", "Nucleic acid amplification with probe detection") },
    { "LP217198-3", I18NC_NOOP("value set", "Rapid immunoassay") },
};

// These names are wording for display. The positive or negative outcome is set in
// WhoDecoder::fillDdccTest by comparing the same two codes there, so editing a name here does not
// change how a result is classified.
constexpr Entry testResult[] = {
    { "260415000", I18NC_NOOP("value set", "Not detected") },
    { "260373001", I18NC_NOOP("value set", "Detected") },
};

// Device numbers are held as text, since lookup compares strings. Where a long name is split over
// two literals, the compiler joins them with nothing in between, so the space has to stand inside
// one of them: "Nasal " followed by "Swab" gives "Nasal Swab". Several names hold characters
// outside ASCII, so this source has to stay UTF-8.
constexpr Entry testDevice[] = {
    { "1833", "AAZ-LMB, COVID-VIRO" },
    { "1232", "Abbott Rapid Diagnostics, Panbio COVID-19 Ag Rapid Test" },
    { "1468", "ACON Laboratories, Inc, Flowflex SARS-CoV-2 Antigen rapid test" },
    { "2108", "AESKU.DIAGNOSTICS GmbH & Co. KG, AESKU.RAPID SARS-CoV-2" },
    { "2130", "Affimedix, Inc., TestNOW® - COVID-19 Antigen Test" },
    { "1304", "AMEDA Labordiagnostik GmbH, AMP Rapid Test SARS-CoV-2 Ag" },
    { "1822", "Anbio (Xiamen) Biotechnology Co., Ltd, Rapid COVID-19 Antigen Test(Colloidal Gold)" },
    { "1815",
      "Anhui Deep Blue Medical Technology Co., Ltd, COVID-19 (SARS-CoV-2) Antigen Test Kit (Colloidal Gold) - Nasal "
      "Swab" },
    { "1736", "Anhui Deep Blue Medical Technology Co., Ltd, COVID-19 (SARS-CoV-2) Antigen Test Kit(Colloidal Gold)" },
    { "768", "ArcDia International Ltd, mariPOC SARS-CoV-2" },
    { "1654", "Asan Pharmaceutical CO., LTD, Asan Easy Test COVID-19 Ag" },
    { "2010",
      "Atlas Link Technology Co., Ltd., NOVA Test® SARS-CoV-2 Antigen Rapid Test Kit (Colloidal Gold "
      "Immunochromatography)" },
    { "2101", "AXIOM Gesellschaft für Diagnostica und Biochemica mbH, COVID-19 Antigen Rapid Test" },
    { "1906", "Azure Biotech Inc, COVID-19 Antigen Rapid Test Device" },
    { "1065", "Becton Dickinson, BD Veritor™ System for Rapid Detection of SARS CoV 2 (inactive)" },
    { "1870", "Beijing Hotgen Biotech Co., Ltd, Novel Coronavirus 2019-nCoV Antigen Test (Colloidal Gold)" },
    { "1331", "Beijing Lepu Medical Technology Co., Ltd, SARS-CoV-2 Antigen Rapid Test Kit" },
    { "1484", "Beijing Wantai Biological Pharmacy Enterprise Co., Ltd, Wantai SARS-CoV-2 Ag Rapid Test (FIA)" },
    { "1242", "Bionote, Inc, NowCheck COVID-19 Ag Test (inactive)" },
    { "1223", "BIOSYNEX S.A., BIOSYNEX COVID-19 Ag BSS" },
    { "1236", "BTNX Inc, Rapid Response COVID-19 Antigen Rapid Test" },
    { "1173", "CerTest Biotec, CerTest SARS-CoV-2 Card test" },
    { "1919", "Core Technology Co., Ltd, Coretests COVID-19 Ag Test" },
    { "1225", "DDS DIAGNOSTIC, Test Rapid Covid-19 Antigen (tampon nazofaringian)" },
    { "1375", "DIALAB GmbH, DIAQUICK COVID-19 Ag Cassette" },
    { "1244", "GenBody, Inc, Genbody COVID-19 Ag Test" },
    { "1253", "GenSure Biotech Inc, GenSure COVID-19 Antigen Rapid Kit" },
    { "2183", "Getein Biotech, Inc., One Step Test for SARS-CoV-2 Antigen (Colloidal Gold)" },
    { "1144", "Green Cross Medical Science Corp., GENEDIA W COVID-19 Ag" },
    { "1747", "Guangdong Hecin Scientific, Inc., 2019-nCoV Antigen Test Kit (colloidal gold method)" },
    { "1360", "Guangdong Wesail Biotech Co., Ltd, COVID-19 Ag Test Kit" },
    { "1437", "Guangzhou Wondfo Biotech Co., Ltd, Wondfo 2019-nCoV Antigen Test (Lateral Flow Method)" },
    { "1257", "Hangzhou AllTest Biotech Co., Ltd, COVID-19 Antigen Rapid Test" },
    { "1363", "Hangzhou Clongene Biotech Co., Ltd, Covid-19 Antigen Rapid Test Kit" },
    { "1365", "Hangzhou Clongene Biotech Co., Ltd, COVID-19/Influenza A+B Antigen Combo Rapid Test" },
    { "1844",
      "Hangzhou Immuno Biotech Co.,Ltd, Immunobio SARS-CoV-2 Antigen ANTERIOR NASAL Rapid Test Kit (minimal "
      "invasive)" },
    { "1215", "Hangzhou Laihe Biotech Co., Ltd, LYHER Novel Coronavirus (COVID-19) Antigen Test Kit(Colloidal Gold)" },
    { "2139", "HANGZHOU LYSUN BIOTECHNOLOGY CO., LTD., COVID-19 Antigen Rapid Test Device（Colloidal Gold）" },
    { "1392", "Hangzhou Testsea Biotechnology Co., Ltd, COVID-19 Antigen Test Cassette" },
    { "1767", "Healgen Scientific, Coronavirus Ag Rapid Test Cassette" },
    { "1263", "Humasis, Humasis COVID-19 Ag Test" },
    { "1333", "Joinstar Biomedical Technology Co., Ltd, COVID-19 Rapid Antigen Test (Colloidal Gold)" },
    { "1764", "JOYSBIO (Tianjin) Biotechnology Co., Ltd, SARS-CoV-2 Antigen Rapid Test Kit (Colloidal Gold)" },
    { "1266", "Labnovation Technologies Inc, SARS-CoV-2 Antigen Rapid Test Kit" },
    { "2128", "Lumigenex (Suzhou) Co., Ltd, PocRoc®SARS-CoV-2 Antigen Rapid Test Kit (Colloidal Gold)" },
    { "1267", "LumiQuick Diagnostics Inc, QuickProfile COVID-19 Antigen Test" },
    { "1268", "LumiraDX, LumiraDx SARS-CoV-2 Ag Test" },
    { "1180", "MEDsan GmbH, MEDsan SARS-CoV-2 Antigen Rapid Test" },
    { "2029", "Merlin Biomedical (Xiamen) Co., Ltd., SARS-CoV-2 Antigen Rapid Test Cassette" },
    { "1190", "möLab, mö-screen Corona Antigen Test" },
    { "1481", "MP Biomedicals, Rapid SARS-CoV-2 Antigen Test Card" },
    { "2104", "Nal von minden GmbH, NADAL COVID -19 Ag +Influenza A/B Test" },
    { "1162", "Nal von minden GmbH, NADAL COVID-19 Ag Test" },
    { "1420", "NanoEntek, FREND COVID-19 Ag" },
    { "1501", "New Gene (Hangzhou) Bioengineering Co., Ltd, COVID-19 Antigen Detection Kit" },
    { "1199", "Oncosem Onkolojik Sistemler San. ve Tic. A.S., CAT" },
    { "308", "PCL Inc, PCL COVID19 Ag Rapid FIA" },
    { "2116",
      "PerGrande BioTech Development Co., Ltd., SARS-CoV-2 Antigen Detection Kit (Colloidal Gold Immunochromatographic "
      "Assay)" },
    { "1271", "Precision Biosensor, Inc, Exdia COVID-19 Ag" },
    { "1341", "Qingdao Hightop Biotech Co., Ltd, SARS-CoV-2 Antigen Rapid Test (Immunochromatography)" },
    { "1097", "Quidel Corporation, Sofia SARS Antigen FIA" },
    { "1606", "RapiGEN Inc, BIOCREDIT COVID-19 Ag - SARS-CoV 2 Antigen test" },
    { "1604", "Roche (SD BIOSENSOR), SARS-CoV-2 Rapid Antigen Test" },
    { "1489", "Safecare Biotech (Hangzhou) Co. Ltd, COVID-19 Antigen Rapid Test Kit (Swab)" },
    { "1490",
      "Safecare Biotech (Hangzhou) Co. Ltd, Multi-Respiratory Virus Antigen Test Kit(Swab)  (Influenza A+B/ "
      "COVID-19)" },
    { "1201", "ScheBo Biotech AG, ScheBo SARS CoV-2 Quick Antigen" },
    { "344", "SD BIOSENSOR Inc, STANDARD F COVID-19 Ag FIA" },
    { "345", "SD BIOSENSOR Inc, STANDARD Q COVID-19 Ag Test" },
    { "1319", "SGA Medikal, V-Chek SARS-CoV-2 Ag Rapid Test Kit (Colloidal Gold)" },
    { "2109", "Shenzhen Lvshiyuan Biotechnology Co., Ltd., Green Spring SARS-CoV-2 Antigen-Rapid test-Set" },
    { "2017", "Shenzhen Ultra-Diagnostics Biotec.Co.,Ltd, SARS-CoV-2 Antigen Test Kit" },
    { "1769", "Shenzhen Watmind Medical Co., Ltd, SARS-CoV-2 Ag Diagnostic Test Kit (Colloidal Gold)" },
    { "1574", "Shenzhen Zhenrui Biotechnology Co., Ltd, Zhenrui ®COVID-19 Antigen Test Cassette" },
    { "1218", "Siemens Healthineers, CLINITEST Rapid Covid-19 Antigen Test" },
    { "1114", "Sugentech, Inc, SGTi-flex COVID-19 Ag" },
    { "1466", "TODA PHARMA, TODA CORONADIAG Ag" },
    { "1934", "Tody Laboratories Int., Coronavirus (SARS-CoV 2) Antigen - Oral Fluid" },
    { "2074", "Triplex International Biosciences (China) Co., LTD., SARS-CoV-2 Antigen Rapid Test Kit" },
    { "1443", "Vitrosens Biotechnology Co., Ltd, RapidFor SARS-CoV-2 Rapid Ag Test" },
    { "2103", "VivaChek Biotech (Hangzhou) Co., Ltd, VivaDiag Pro SARS-CoV-2 Ag Rapid Test" },
    { "2098", "Wuhan EasyDiagnosis Biomedicine Co., Ltd., COVID-19 (SARS-CoV-2) Antigen Test Kit" },
    { "1763", "Xiamen AmonMed Biotechnology Co., Ltd, COVID-19 Antigen Rapid Test Kit (Colloidal Gold)" },
    { "1278", "Xiamen Boson Biotech Co. Ltd, Rapid SARS-CoV-2 Antigen Test Card" },
    { "1456", "Xiamen Wiz Biotech Co., Ltd, SARS-CoV-2 Antigen Rapid Test" },
    { "1884", "Xiamen Wiz Biotech Co., Ltd, SARS-CoV-2 Antigen Rapid Test (Colloidal Gold)" },
    { "1296", "Zhejiang Anji Saianfu Biotech Co., Ltd, AndLucky COVID-19 Antigen Rapid Test" },
    { "1295", "Zhejiang Anji Saianfu Biotech Co., Ltd, reOpenTest COVID-19 Antigen Rapid Test" },
    { "1343", "Zhezhiang Orient Gene Biotech Co., Ltd, Coronavirus Ag Rapid Test Cassette (Swab)" },
};

// Builds the hash for one array. Taking the array by reference lets the compiler deduce N from its
// type; passed as a pointer it would lose its length, and neither the reservation nor the range
// loop would work. Names are cleaned here once, so that lookup can hand them out as stored.
template<std::size_t N>
QHash<QString, QString> makeTable(const Entry (&entries)[N])
{
    QHash<QString, QString> table;
    // The row count is known at compile time, so room for all rows is made at once and the hash
    // need not grow while it is filled.
    table.reserve(N);
    for (const auto &e : entries) {
        // The register's status remarks are no part of the name.
        QString name = QString::fromUtf8(e.name);
        // The leading space belongs to the pattern, so removing the remark leaves no gap behind. A
        // name "A (deprecated) (inactive)" becomes "A (deprecated)" here and "A" after the next
        // line. Since remove takes out each occurrence wherever it stands, the two calls could
        // also run in the other order.
        name.remove(QLatin1String(" (inactive)"));
        name.remove(QLatin1String(" (deprecated)"));
        // insert replaces an existing key, so if a code were listed twice the later row would win
        // without notice. A row with an empty name would be stored as such, and lookup would then
        // return the empty name and not the code.
        table.insert(QString::fromUtf8(e.code), name.trimmed());
    }
    return table;
}

// The comparison is exact: case counts and blanks are not trimmed, so the caller has to pass a
// clean code. WhoDecoder does so, as its text helper trims strings first.
QString lookup(const QHash<QString, QString> &table, const QString &code)
{
    // The second argument is the default for a missing key, here the code itself. For example
    // "840539006" in the disease table gives "COVID-19", while "1D47" has no row there and returns
    // as "1D47". An empty code likewise comes back empty.
    return table.value(code, code);
}
} // namespace
// Callers may compare the result with the argument to see whether the code is known, as
// WhoDecoder::diseaseName does.
QString ValueSets::disease(const QString &code)
{
    // The leading :: is needed in this and the functions below: inside ValueSets the plain name
    // means the function itself, while ::disease finds the array in the unnamed namespace. A local
    // static is initialised once, on the first call, and C++ makes other threads wait for that;
    // afterwards the table is const and is only read.
    static const auto table = makeTable(::disease);
    return lookup(table, code);
}

// WhoDecoder passes this function by address to its helper named, so the signature, one const
// QString reference in and a QString out, has to stay as it is. The same goes for product,
// manufacturer and testType.
QString ValueSets::vaccineType(const QString &code)
{
    static const auto table = makeTable(::vaccineType);
    return lookup(table, code);
}

// The result is the brand name without the register's status remarks, so a withdrawn product shows
// under its plain name.
QString ValueSets::product(const QString &code)
{
    static const auto table = makeTable(::product);
    return lookup(table, code);
}

// Meant for the maker of a vaccine. A test entry uses the same field key, "ma", for its device,
// and that value belongs in testDevice.
QString ValueSets::manufacturer(const QString &code)
{
    static const auto table = makeTable(::manufacturer);
    return lookup(table, code);
}

// Returns the English text from the table; translating it is left to the code that displays it.
QString ValueSets::testType(const QString &code)
{
    static const auto table = makeTable(::testType);
    return lookup(table, code);
}

// Gives wording, not a verdict: an unknown code returns as itself, so code that needs a positive
// or negative outcome must compare the code.
QString ValueSets::testResult(const QString &code)
{
    static const auto table = makeTable(::testResult);
    return lookup(table, code);
}

// The name holds maker and product in one string, separated by a comma. The test of the public
// certificates expects it as the test name when an entry has no name of its own.
QString ValueSets::testDevice(const QString &code)
{
    // This is the longest of the tables, and like the others it costs nothing until a caller first
    // asks for a device.
    static const auto table = makeTable(::testDevice);
    return lookup(table, code);
}
