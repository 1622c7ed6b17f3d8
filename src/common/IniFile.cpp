#include "common/IniFile.h"

#include "common/FailureText.h"
#include "common/FileUtil.h"
#include "common/Gbk.h"
#include "common/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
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
    QString error;   // why an existing file could not be read: it is then never written over
    QByteArray mark; // the UTF-8 mark a Unicode editor may have left
    bool utf8 = false;
    std::vector<Line> lines;

    QByteArray encode(const QString& text) const { return utf8 ? text.toUtf8() : toGb18030(text); }
};

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uchar>(c) < 0x80; });
}

bool isValidUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder(bytes);
    return !decoder.hasError();
}

Content readContent(const QString& path) {
    Content content;
    const QFileInfo info(path);
    if (!info.exists())
        return content;
    const QString name = info.fileName();
    // A FIFO or device would block or never end.
    if (!info.isFile()) {
        content.error = QStringLiteral("设置文件%1不是普通文件，无法读取").arg(name);
        return content;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        content.error = QStringLiteral("无法读取设置文件%1：%2").arg(name, failureCause(file.errorString()));
        return content;
    }
    // Never more than the limit in memory, whatever the file claims as its size.
    const QByteArray bytes = file.read(kMaxSettingsFileSize + 1);
    if (bytes.size() > kMaxSettingsFileSize) {
        content.error = QStringLiteral("设置文件%1过大（超过1 MB），无法读取").arg(name);
        return content;
    }
    if (file.error() != QFileDevice::NoError) {
        content.error = QStringLiteral("无法读取设置文件%1：%2").arg(name, failureCause(file.errorString()));
        return content;
    }
    qsizetype at = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        content.mark = bytes.first(3);
        content.utf8 = true;
        at = 3;
    } else {
        // Short Chinese texts in GBK are hardly ever valid UTF-8 as a whole; plain ASCII is both and
        // stays GBK, as a file this program made.
        content.utf8 = !isAscii(bytes) && isValidUtf8(bytes);
    }
    // No byte of a GBK, GB18030 or UTF-8 character is CR or LF, so lines can be split as bytes.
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
        line.text = content.utf8 ? QString::fromUtf8(line.bytes) : fromGb18030(line.bytes);
        content.lines.push_back(std::move(line));
        at = next;
    }
    return content;
}

// Text behind the closing bracket is ignored: "[ A ] x" names section "A". Without a closing
// bracket the line is no section line.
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

// Splits at the first '=', so a value may hold more of them: "k = a=b" gives "a=b" for key "k".
// `value` may be null when only the match matters.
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

QString IniFile::readError() const {
    return readContent(m_path).error;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    bool inSection = false;
    for (const Line& line : readContent(m_path).lines) {
        QString name;
        if (isSectionLine(line.text, &name)) {
            // Set anew at each section line, so a later section of the same name is searched as
            // well.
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
    if (!content.error.isEmpty()) {
        // Writing what was read would replace the user's file with this one key.
        if (error)
            *error = content.error;
        return false;
    }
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
