#pragma once

#include <QByteArray>
#include <QString>

namespace sd {

// Shops bring their data as Access 2000 (Jet 4.0) files protected by a database password. Such a
// file is checked against the database password setting and converted into a new SQLCipher file
// of our schema; the Jet file itself is only ever read.

// True when the file's header says Jet 4.0 (page 0 "Standard Jet DB", version byte 1).
bool isJet4File(const QString& path);

// True when `password` is the database password kept in a Jet 4.0 header (at least the first
// 0x98 bytes of page 0). Exact and case-sensitive; a file without a password matches only "".
bool jet4PasswordMatches(const QByteArray& header, const QString& password);

enum class LegacyFailure {
    None,
    NotJet4,       // not a Jet 4.0 file at all
    WrongPassword, // the header password differs from the setting
    Damaged,       // truncated or corrupted; libmdb could not read it
    MissingTable,  // one of the eight tables is not there
    MissingColumn, // a table lacks one of our columns
    BadValue,      // a column of an unusable type, or a value that does not fit ours
    WriteFailed,   // the new file could not be written or put in place
};

// Reads the eight tables of the Jet 4.0 file `jetPath` and writes them, in one transaction, into
// a new SQLCipher database keyed with `password` (also the password the Jet header must hold).
// Texts and memos are kept as they are (NULL stays NULL, "" stays ""), dates become yyyy-MM-dd
// with the time of day dropped, Yes/No becomes 0/1, Currency is taken exactly and a Double
// amount rounded to the nearest ten-thousandth; plain operator passwords are stored hashed.
// An amount is refused when a sum of its column could not be exact: the smallest 64-bit value,
// or one that takes the total of the column's positive (or negative) amounts past 64 bits.
// The file is read in a child process within limits that grow with its size; a value or chain
// of rows the file cannot hold is damage, never read on.
// The result is written beside `newPath` and renamed to it only when complete and closed, so an
// existing file of that name (but never the Jet file itself) is replaced only on success. It gets
// the Jet file's permissions, writable by the owner.
// On failure nothing is left behind, `error` holds a Chinese message naming the table and
// column where that applies, and `failure` says why.
bool convertLegacyDatabase(const QString& jetPath, const QString& newPath, const QString& password,
                           QString* error = nullptr, LegacyFailure* failure = nullptr);

enum class LegacyConversion { NotLegacy, Converted, Failed };

// The connection's step before opening `path`: a Jet 4.0 file there is converted, then renamed
// aside to the first free name of path + ".jet", ".jet1", ".jet2", … (never overwriting), and the
// converted file takes its name. Any failure leaves the Jet file exactly as it was, but for one that
// could not even put it back under its name: then `keptAs` and the message say where it is. Anything but
// a Jet 4.0 file is left alone (NotLegacy). The outcome is also kept for the start-up notice.
LegacyConversion convertLegacyDatabaseInPlace(const QString& path, const QString& password,
                                              QString* keptAs = nullptr, QString* error = nullptr);

// What the last in-place conversion did, for the start-up messages; taking it clears it.
// `message` is the text to show: the conversion notice, or the reason it failed. A wrong
// password leaves it empty: that is the plain connection failure.
struct LegacyConversionNotice {
    bool converted = false;
    bool failed = false;
    QString keptAs;
    QString message;
};
LegacyConversionNotice takeLegacyConversionNotice();

// Fault injection for tests: the in-place conversion finds no hard links (its original is renamed
// aside), and its renames numbered `first` to `last` (1: the first) fail as in a folder the user
// may not write. 0 turns it off.
void setInPlaceRenameFailuresForTesting(int first, int last = 0);

} // namespace sd
