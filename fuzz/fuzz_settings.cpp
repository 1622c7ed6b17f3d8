// The settings file over any bytes (GBK, GB18030, UTF-8 with its mark, broken sequences, any line
// breaks): read, written and read back; and the GBK and GB18030 codecs over the same bytes.
#include "common/Gbk.h"
#include "common/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace sd;

namespace {

void require(bool holds) {
    if (!holds)
        std::abort();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void checkCodecs(const QByteArray& bytes) {
    // Whatever was read is written so that it reads back the same, characters GBK lacks too.
    const QString text = fromGb18030(bytes);
    require(fromGb18030(toGb18030(text)) == text);
    if (const std::optional<QString> gbk = fromGbk(bytes)) {
        require(fromGb18030(bytes) == *gbk);
        require(fromGbk(toGbk(*gbk)) == *gbk);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkCodecs(bytes);

    const QString path = dir.filePath(QStringLiteral("servicedesk.ini"));
    {
        QFile f(path);
        require(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
    }
    const IniFile ini(path);
    const QString key = QStringLiteral("店铺名称");
    const QString before = ini.readString(kProgramSection, key, QStringLiteral("\x01"));
    ini.readString(QStringLiteral("数据库"), QStringLiteral("密码"));
    // A value GBK cannot hold, written and read back exactly; written again, nothing changes.
    const QString value = QStringLiteral("岚微€𠀀电脑") +
                          before.left(8).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).trimmed();
    require(ini.writeString(kProgramSection, key, value));
    require(ini.readString(kProgramSection, key) == value);
    const QByteArray written = readAll(path);
    require(ini.writeString(kProgramSection, key, value));
    require(readAll(path) == written);
    return 0;
}
