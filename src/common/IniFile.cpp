#include "common/IniFile.h"

#include "common/FileUtil.h"
#include "common/Gbk.h"
#include "common/ProgramFolder.h"

#include <QFile>
#include <QStringList>

namespace sd {

namespace {

QStringList readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // A file saved by a Unicode editor may carry a UTF-8 mark; anything else is GBK.
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = fromGbk(bytes).value_or(QString::fromUtf8(bytes));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isSectionLine(const QString& line, QString* name) {
    QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    int end = t.indexOf(QLatin1Char(']'));
    if (end < 0)
        return false;
    *name = t.mid(1, end - 1).trimmed();
    return true;
}

bool isKeyLine(const QString& line, const QString& key, QString* value) {
    QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';')))
        return false;
    int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    bool inSection = false;
    for (const QString& line : readLines(m_path)) {
        QString name;
        if (isSectionLine(line, &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (inSection && isKeyLine(line, key, &value))
            return value;
    }
    return defaultValue;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value,
                          QString* error) const {
    QStringList lines = readLines(m_path);
    const QString entry = key + QLatin1Char('=') + value;
    int sectionStart = -1;
    int sectionEnd = -1; // index after the last non-empty line of the section
    bool done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        QString name;
        if (isSectionLine(lines[i], &name)) {
            if (sectionStart >= 0)
                break;
            if (name.compare(section, Qt::CaseInsensitive) == 0)
                sectionStart = sectionEnd = i + 1;
            continue;
        }
        if (sectionStart < 0)
            continue;
        if (isKeyLine(lines[i], key, nullptr)) {
            lines[i] = entry;
            done = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            sectionEnd = i + 1;
        }
    }
    if (!done) {
        if (sectionStart < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        } else {
            lines.insert(sectionEnd, entry);
        }
    }
    QByteArray bytes = toGbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    return writeFileAtomically(m_path, bytes, error);
}

IniFile settingsFile() {
    return IniFile(settingsFilePath());
}

} // namespace sd
