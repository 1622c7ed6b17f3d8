#pragma once

#include <QList>
#include <QUrl>

namespace sd {

// Opens files and addresses with the desktop's default handler (a browser for the user guide).
// In test mode nothing is opened: each URL is recorded and the scripted result returned.
namespace Desktop {

// False when the desktop found no handler or the handler refused.
bool openUrl(const QUrl& url);

void setTestMode(bool on, bool opens = true);
QList<QUrl> opened();

} // namespace Desktop
} // namespace sd
