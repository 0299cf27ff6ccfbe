// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <type_traits>

// Translated texts through GNU gettext. Placeholders are numbered (%1 .. %9)
// and filled in one pass, so a % inside an argument is never read as a
// placeholder itself.
class OrvoLocalizedString
{
public:
    /// Binds the gettext domain used by every lookup, with its catalogues
    /// found next to the program (../share/locale) before the installed ones.
    static void setApplicationDomain(const char *domain);

    /// Looks up text (UTF-8) in the application domain; context may be null.
    static QString translate(const char *context, const char *text);
    static QString translatePlural(const char *context, const char *singular, const char *plural, long long count);

    /// Replaces %1 .. %9 by the arguments in order; other % signs stay as they are.
    static QString substitute(const QString &text, const QStringList &args);

    static QString toArgument(const QString &value) { return value; }
    static QString toArgument(const char *value) { return QString::fromUtf8(value); }
    static QString toArgument(QChar value) { return QString(value); }
    template<typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
    static QString toArgument(T value)
    {
        if constexpr (std::is_signed_v<T>)
            return number(static_cast<qlonglong>(value));
        else
            return number(static_cast<qulonglong>(value));
    }
    /// Whole numbers without a decimal part or exponent; both C++ and Qt Quick pass doubles.
    static QString toArgument(double value);

    /// In the digits of the default locale, without group separators.
    static QString number(qlonglong value);
    static QString number(qulonglong value);
};

template<typename... Args>
QString i18n(const char *text, const Args &...args)
{
    return OrvoLocalizedString::substitute(OrvoLocalizedString::translate(nullptr, text),
                                           { OrvoLocalizedString::toArgument(args)... });
}

template<typename... Args>
QString i18nc(const char *context, const char *text, const Args &...args)
{
    return OrvoLocalizedString::substitute(OrvoLocalizedString::translate(context, text),
                                           { OrvoLocalizedString::toArgument(args)... });
}

/// The count is %1, further arguments are %2 onwards.
template<typename... Args>
QString i18np(const char *singular, const char *plural, int count, const Args &...args)
{
    return OrvoLocalizedString::substitute(
        OrvoLocalizedString::translatePlural(nullptr, singular, plural, count),
        { OrvoLocalizedString::toArgument(count), OrvoLocalizedString::toArgument(args)... });
}
