#pragma once

#include <QString>

namespace sd {

// A Windows profile file in code page 936; a changed line is written in GB18030 so that
// characters GBK lacks are kept too. Every call opens the file, reads or writes and releases it
// again: nothing is cached, so a value written anywhere is seen by the next read. Every line
// not changed is written back byte for byte, whatever it holds, with the order of sections,
// keys and comments.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    // The stored value; `defaultValue` only when the file, section or key is missing
    // (a key present with an empty value reads as empty).
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;

    // Creates the file, section or key as needed. False with `error` set when the file
    // cannot be written.
    bool writeString(const QString& section, const QString& key, const QString& value,
                     QString* error = nullptr) const;

private:
    QString m_path;
};

// The settings file of the program folder.
IniFile settingsFile();

inline const QString kProgramSection = QStringLiteral("程序参数");

} // namespace sd
