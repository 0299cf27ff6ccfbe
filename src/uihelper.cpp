#include "uihelper.h"

#include <orvohealthcertificateclock.h>

#include <algorithm>

bool UiHelper::isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return false;
    }
    // A quote or bracket in a certificate's URL is no honest link.
    const QString text = QUrl::fromPercentEncoding(url.toEncoded());
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c.isSpace();
    });
}

QString UiHelper::linkText(const QString &name, const QUrl &url)
{
    const QString escapedName = name.toHtmlEscaped();
    if (!isWebUrl(url)) {
        return escapedName;
    }
    // Fully encoded, so the attribute holds no quote or angle bracket; escaped once more for the &.
    const QString href = QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded)).toHtmlEscaped();
    return QStringLiteral("<a href=\"") + href + QStringLiteral("\">") + escapedName + QStringLiteral("</a>");
}

QDateTime UiHelper::now()
{
    return OrvoHealthCertificateClock::currentDateTimeUtc();
}
