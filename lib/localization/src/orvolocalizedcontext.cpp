// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "orvolocalizedcontext.h"
#include "orvolocalizedstring.h"

namespace {

// Carries the translation calls of Qt Quick documents over to OrvoLocalizedString. Each call
// encodes its texts as UTF-8, has them looked up, and only then fills in the arguments, so the
// catalogue sees the text with its placeholders. The variants from JavaScript become strings here
// according to their type, which gives numbers the same form as in calls from C++. The object
// keeps no state of its own; domain and locale are those of the process.
QString argumentText(const QVariant &value)
{
    // Qt Quick hands every JavaScript number over as a double; whole numbers
    // are shown without a decimal part.
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return OrvoLocalizedString::toArgument(value.toDouble());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return OrvoLocalizedString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return OrvoLocalizedString::number(value.toULongLong());
    // Strings pass unchanged. A type that QVariant cannot convert gives an empty string, which
    // still takes up its placeholder.
    default:
        return value.toString();
    }
}

// Takes pointers because an initializer_list of QVariant would copy each of the nine parameters.
QStringList argumentList(std::initializer_list<const QVariant *> values)
{
    QStringList args;
    for (const QVariant *v : values) {
        if (!v->isValid()) {
            // Stops instead of skipping: leaving out a gap would move the later arguments to lower
            // placeholder numbers.
            break;
        }
        args.append(argumentText(*v));
    }
    return args;
}

} // namespace

OrvoLocalizedContext::OrvoLocalizedContext(QObject *parent)
    : QObject(parent)
{ }

QString OrvoLocalizedContext::i18n(const QString &text, const QVariant &p1, const QVariant &p2, const QVariant &p3,
                                   const QVariant &p4, const QVariant &p5, const QVariant &p6, const QVariant &p7,
                                   const QVariant &p8, const QVariant &p9) const
{
    const QByteArray t = text.toUtf8();
    return OrvoLocalizedString::substitute(OrvoLocalizedString::translate(nullptr, t.constData()),
                                           argumentList({ &p1, &p2, &p3, &p4, &p5, &p6, &p7, &p8, &p9 }));
}

QString OrvoLocalizedContext::i18nc(const QString &context, const QString &text, const QVariant &p1, const QVariant &p2,
                                    const QVariant &p3, const QVariant &p4, const QVariant &p5, const QVariant &p6,
                                    const QVariant &p7, const QVariant &p8, const QVariant &p9) const
{
    // An empty string from JavaScript arrives as a non-null pointer to "", which translate()
    // treats like no context.
    const QByteArray c = context.toUtf8();
    const QByteArray t = text.toUtf8();
    return OrvoLocalizedString::substitute(OrvoLocalizedString::translate(c.constData(), t.constData()),
                                           argumentList({ &p1, &p2, &p3, &p4, &p5, &p6, &p7, &p8, &p9 }));
}

QString OrvoLocalizedContext::i18np(const QString &singular, const QString &plural, const QVariant &count,
                                    const QVariant &p1, const QVariant &p2, const QVariant &p3, const QVariant &p4,
                                    const QVariant &p5, const QVariant &p6, const QVariant &p7,
                                    const QVariant &p8) const
{
    const QByteArray s = singular.toUtf8();
    const QByteArray p = plural.toUtf8();
    // Goes through double as JavaScript numbers do. The fraction is cut off, so 1.9 counts as 1
    // and is also shown as 1; a text that is not a number counts as 0.
    const long long n = static_cast<long long>(count.toDouble());
    QStringList args = argumentList({ &p1, &p2, &p3, &p4, &p5, &p6, &p7, &p8 });
    // Added after the list is built, so the count is %1 even when no further argument was given.
    args.prepend(OrvoLocalizedString::toArgument(n));
    return OrvoLocalizedString::substitute(
        OrvoLocalizedString::translatePlural(nullptr, s.constData(), p.constData(), n), args);
}
