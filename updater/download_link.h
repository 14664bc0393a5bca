// The download address of the update manifest comes from the network, so it
// is offered as a link, and opened, only when it is a plain https address.
#pragma once

#include <QString>
#include <QUrl>

namespace kovra::updater {

// The address when `text` is an absolute https address with a host and no
// user info, read strictly (no blanks, quotes or angle brackets); otherwise
// an empty QUrl.
QUrl offeredDownloadUrl(const QString& text);

// `<a href="ADDRESS">TEXT</a>` with both parts HTML-escaped.
QString downloadAnchor(const QString& address, const QString& text);

}  // namespace kovra::updater
