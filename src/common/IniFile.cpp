#include "common/IniFile.h"

#include "common/FileUtil.h"
#include "common/Gbk.h"
#include "common/ProgramFolder.h"

#include <QFile>

#include <vector>

namespace sd {

namespace {

// One line as it stands in the file: its bytes and line break are written back untouched
// unless the line itself is changed; the text is only for finding sections and keys.
struct Line {
    QByteArray bytes;
    QByteArray end; // "\r\n", "\n", "\r" or nothing on the last line
    QString text;
};

struct Content {
    QByteArray mark; // the UTF-8 mark a Unicode editor may have left
    std::vector<Line> lines;

    bool utf8() const { return !mark.isEmpty(); }
    QByteArray encode(const QString& text) const { return utf8() ? text.toUtf8() : toGb18030(text); }
};

Content readContent(const QString& path) {
    Content content;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return content;
    const QByteArray bytes = file.readAll();
    qsizetype at = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        content.mark = bytes.first(3);
        at = 3;
    }
    // No byte of a GBK or GB18030 character is CR or LF, so lines can be split as bytes.
    while (at < bytes.size()) {
        qsizetype stop = at;
        while (stop < bytes.size() && bytes[stop] != '\n' && bytes[stop] != '\r')
            ++stop;
        qsizetype next = stop;
        if (next < bytes.size())
            next += bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n' ? 2 : 1;
        Line line;
        line.bytes = bytes.mid(at, stop - at);
        line.end = bytes.mid(stop, next - stop);
        line.text = content.utf8() ? QString::fromUtf8(line.bytes) : fromGb18030(line.bytes);
        content.lines.push_back(std::move(line));
        at = next;
    }
    return content;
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
    for (const Line& line : readContent(m_path).lines) {
        QString name;
        if (isSectionLine(line.text, &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (inSection && isKeyLine(line.text, key, &value))
            return value;
    }
    return defaultValue;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value,
                          QString* error) const {
    Content content = readContent(m_path);
    std::vector<Line>& lines = content.lines;
    const QString entry = key + QLatin1Char('=') + value;
    const auto newLine = [&content](const QString& text) {
        return Line{content.encode(text), QByteArrayLiteral("\r\n"), text};
    };
    // New lines go after a line that has a break of its own.
    const auto insert = [&lines](size_t at, std::initializer_list<Line> added) {
        if (at > 0 && lines[at - 1].end.isEmpty())
            lines[at - 1].end = QByteArrayLiteral("\r\n");
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added);
    };
    int sectionStart = -1;
    size_t sectionEnd = 0; // index after the last non-empty line of the section
    bool done = false;
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        QString name;
        if (isSectionLine(lines[i].text, &name)) {
            if (sectionStart >= 0)
                break;
            if (name.compare(section, Qt::CaseInsensitive) == 0) {
                sectionStart = static_cast<int>(i);
                sectionEnd = i + 1;
            }
            continue;
        }
        if (sectionStart < 0)
            continue;
        if (isKeyLine(lines[i].text, key, nullptr)) {
            lines[i].bytes = content.encode(entry);
            lines[i].text = entry;
            done = true;
        } else if (!lines[i].text.trimmed().isEmpty()) {
            sectionEnd = i + 1;
        }
    }
    if (!done) {
        if (sectionStart < 0) {
            const bool gap = !lines.empty() && !lines.back().text.trimmed().isEmpty();
            if (gap)
                insert(lines.size(), {newLine(QString())});
            insert(lines.size(), {newLine(QLatin1Char('[') + section + QLatin1Char(']')), newLine(entry)});
        } else {
            insert(sectionEnd, {newLine(entry)});
        }
    }
    QByteArray bytes = content.mark;
    for (const Line& line : lines)
        bytes += line.bytes + line.end;
    return writeFileAtomically(m_path, bytes, error, kPrivateFileMode);
}

IniFile settingsFile() {
    return IniFile(settingsFilePath());
}

} // namespace sd
