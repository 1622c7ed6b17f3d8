#pragma once

#include <QByteArray>
#include <QStringView>

namespace sd {

// Code page 936 for large exports: a table of every character's bytes, built once through
// toGbk, so writing a file costs no conversion call per cell. Characters GBK cannot hold
// become '?', as with toGbk.
class GbkEncoder {
public:
    static const GbkEncoder& instance();

    // The bytes of one UTF-16 unit in the low 16 bits and their count (1 or 2) above.
    quint32 encode(char16_t unit) const { return m_table[unit]; }
    void append(QByteArray& out, QStringView text) const;

private:
    GbkEncoder();
    quint32 m_table[0x10000];
};

} // namespace sd
