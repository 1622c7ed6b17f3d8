#include "common/FileUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace sd {

bool writeFileAtomically(const QString& target, const std::function<bool(QIODevice&, QString*)>& writer,
                         QString* error) {
    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QString writeError;
    if (!writer(file, &writeError)) {
        file.cancelWriting();
        if (error)
            *error = writeError.isEmpty() ? file.errorString() : writeError;
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool writeFileAtomically(const QString& target, const QByteArray& bytes, QString* error) {
    return writeFileAtomically(
        target, [&bytes](QIODevice& out, QString*) { return out.write(bytes) == bytes.size(); }, error);
}

bool copyFileAtomically(const QString& source, const QString& target, QString* error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    return writeFileAtomically(
        target,
        [&in](QIODevice& out, QString* err) {
            char buffer[1 << 16];
            for (;;) {
                qint64 n = in.read(buffer, sizeof buffer);
                if (n < 0) {
                    *err = in.errorString();
                    return false;
                }
                if (n == 0)
                    return true;
                if (out.write(buffer, n) != n)
                    return false;
            }
        },
        error);
}

} // namespace sd
