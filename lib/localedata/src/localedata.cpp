// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "localedata.h"

#include "country.h"

#include <QQmlEngine>

namespace LocaleData {

// Registers the Country value type and the lookup singleton for Qt Quick on the first call; the
// function-local static turns every later call into a no-op, whichever engine is passed.
void initialize(QQmlEngine *engine)
{
    Q_UNUSED(engine);
    static const bool registered = [] {
        qRegisterMetaType<Country>();
        qmlRegisterSingletonType<CountryLookup>(
            "org.sanivo.localedata", 1, 0, "Country",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new CountryLookup; });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace LocaleData
