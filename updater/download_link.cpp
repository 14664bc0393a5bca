#include "download_link.h"

namespace kovra::updater {

QUrl offeredDownloadUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return {};
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) return {};
    // "https://@host" keeps an empty user info that QUrl does not report.
    if (!url.userInfo().isEmpty() || url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@')))
        return {};
    return url;
}

QString downloadAnchor(const QString& address, const QString& text) {
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(address.toHtmlEscaped(), text.toHtmlEscaped());
}

}  // namespace kovra::updater
