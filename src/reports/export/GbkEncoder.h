#pragma once

#include <QByteArray>
#include <QStringView>

namespace sd {

// Code page 936 for large exports: every character's bytes are looked up through toGbk once
// and remembered, so writing a file costs no conversion call per cell. Characters GBK cannot
// hold become '?', as with toGbk.
class GbkEncoder {
public:
    static GbkEncoder& instance();

    // The bytes of one UTF-16 unit in the low 16 bits and their count (1 or 2) above.
    quint32 encode(char16_t unit) {
        quint32 e = m_table[unit];
        return e != 0 ? e : learn(unit);
    }
    void append(QByteArray& out, QStringView text);

private:
    GbkEncoder();
    quint32 learn(char16_t unit);

    quint32 m_table[0x10000]; // 0: not looked up yet
};

} // namespace sd
