// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "icvpcodes.h"

#include <algorithm>
#include <cstring>

namespace {
// Looks up codes in constant tables by binary search and turns the matching UTF-8 literals into
// QStrings. The find template serves the disease, vaccine-type and product tables through their
// shared code member, while toAlpha2 runs the same kind of search on alpha3. The two .inc files
// must follow the structs, whose types their entries use. A miss gives back the code, false or an
// empty string, depending on the function.
struct CodeName
{
    const char *code;
    const char *name;
};

struct IcvpProduct
{
    const char *code;
    const char *name;
    const char *vaccineType;
    const char *manufacturer;
};

struct CountryCode
{
    const char *alpha3;
    const char *alpha2;
};

// Marks the names the detail sheets translate, in the context "value set", for the catalogue extraction.
#define I18NC_NOOP(context, text) text

#include "countrycodes_data.inc"
#include "icvpcodes_data.inc"

template<typename Entry, std::size_t N>
const Entry *find(const Entry (&table)[N], const QString &code)
{
    // The generated tables are sorted by code.
    const QByteArray key = code.toUtf8();
    // The order must be strcmp's byte order: a table sorted by locale or without regard to case
    // would make present codes look missing.
    const auto it
        = std::lower_bound(std::begin(table), std::end(table), key, [](const Entry &entry, const QByteArray &k) {
              return std::strcmp(entry.code, k.constData()) < 0;
          });
    // lower_bound stops at the first entry not below the key, so an absent code lands on its next
    // larger neighbour or the end; the equality test turns both into nullptr.
    return it != std::end(table) && key == it->code ? it : nullptr;
}
} // namespace

QString IcvpCodes::disease(const QString &code)
{
    const CodeName *entry = find(icvpDiseases, code);
    return entry ? QString::fromUtf8(entry->name) : code;
}

bool IcvpCodes::product(const QString &code, Product &out)
{
    const IcvpProduct *entry = find(icvpProducts, code);
    if (!entry) {
        return false;
    }
    out.name = QString::fromUtf8(entry->name);
    out.vaccineType = QString::fromUtf8(entry->vaccineType);
    out.manufacturer = QString::fromUtf8(entry->manufacturer);
    return true;
}

QString IcvpCodes::vaccineType(const QString &code)
{
    const CodeName *entry = find(icvpVaccineTypes, code);
    return entry ? QString::fromUtf8(entry->name) : QString();
}

QString CountryCodes::toAlpha2(const QString &code)
{
    // This has three characters too, so it must be caught before the alpha-3 search.
    if (code == QLatin1String("D<<")) {
        return QStringLiteral("DE");
    }
    // A two-letter code leaves here with its case untouched: "nz" stays "nz".
    if (code.size() != 3) {
        return code;
    }
    const QByteArray key = code.toUpper().toLatin1();
    const auto it = std::lower_bound(
        std::begin(countryCodes), std::end(countryCodes), key,
        [](const CountryCode &entry, const QByteArray &k) { return std::strcmp(entry.alpha3, k.constData()) < 0; });
    return it != std::end(countryCodes) && key == it->alpha3 ? QString::fromLatin1(it->alpha2) : code;
}
