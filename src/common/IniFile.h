#pragma once

#include <QString>

namespace sd {

// A Windows profile file in code page 936, or in UTF-8 when the whole file is valid UTF-8 (with or
// without its mark) and not plain ASCII. A changed line is written in the encoding the file was
// read in; in GBK, characters GBK lacks are written in GB18030 so that they are kept too; a new
// file is GBK. Every call opens the file, reads or writes and releases it again: nothing is
// cached, so a value written anywhere is seen by the next read. Every line not changed is written
// back byte for byte, whatever it holds, with the order of sections, keys and comments.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    // Why the file cannot be read, in Chinese; empty when it is readable or missing. A file that
    // cannot be read (larger than kMaxSettingsFileSize, not a regular file, no access) reads as
    // one without keys, and no write replaces it.
    QString readError() const;

    // The stored value; `defaultValue` only when the file, section or key is missing
    // (a key present with an empty value reads as empty).
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;

    // Creates the file, section or key as needed. False with `error` set when the file
    // cannot be read or written.
    bool writeString(const QString& section, const QString& key, const QString& value,
                     QString* error = nullptr) const;

private:
    QString m_path;
};

// A settings file is a few hundred bytes; a larger one is refused rather than read whole.
inline constexpr qsizetype kMaxSettingsFileSize = 1024 * 1024;

// The settings file of the program folder.
IniFile settingsFile();

inline const QString kProgramSection = QStringLiteral("程序参数");

} // namespace sd
