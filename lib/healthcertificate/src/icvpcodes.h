// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

// The ICVP code lists and product catalogue, generated from the WHO smart-icvp guide.
namespace IcvpCodes {
struct Product
{
    QString name; ///< commercial name; empty where the catalogue gives none
    QString vaccineType;
    QString manufacturer;
};

/// The ICD-11 disease name, or the code itself when unknown.
QString disease(const QString &code);
/// The catalogue entry of a product id; false when the id is not in the catalogue.
bool product(const QString &code, Product &out);
/// The name of a vaccine-type code, or empty when unknown.
QString vaccineType(const QString &code);
} // namespace IcvpCodes

namespace CountryCodes {
/// ISO 3166-1 alpha-2 for an alpha-3 code (and ICAO's "D<<" for Germany); an alpha-2 code as it stands;
/// anything else unchanged.
QString toAlpha2(const QString &code);
} // namespace CountryCodes
