#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

namespace sd {

// Writes through a temporary file in the target's folder, flushed to disk, then renamed over
// the target: a failure never leaves a truncated file under the real name.
bool writeFileAtomically(const QString& target, const QByteArray& bytes, QString* error = nullptr);
bool writeFileAtomically(const QString& target, const std::function<bool(QIODevice&, QString*)>& writer,
                         QString* error = nullptr);
bool copyFileAtomically(const QString& source, const QString& target, QString* error = nullptr);

} // namespace sd
