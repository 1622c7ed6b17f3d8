/*
 * Turns operator passwords into salted PBKDF2 hashes and checks typed passwords against them. A
 * stored hash is text of four parts joined by "$": marker, iteration count, salt and key, the last
 * two in hex. parse() decides whether a stored value has that form; anything else is compared as
 * plain text.
 */
#include "core/security/PasswordHash.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace sd {

namespace {

const QString kMarker = QStringLiteral("pbkdf2-sha256");

// Folds A to Z alone; other letters keep their case. Stored keys depend on this, so a change here
// would make existing passwords with affected letters fail.
QString foldAsciiCase(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

// Returns an empty array when OpenSSL fails.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    QByteArray bytes = foldAsciiCase(password).toUtf8();
    QByteArray key(32, '\0');
    if (PKCS5_PBKDF2_HMAC(bytes.constData(), static_cast<int>(bytes.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(key.size()), reinterpret_cast<unsigned char*>(key.data())) != 1)
        return {};
    return key;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// `out` is complete only when this returns true.
bool parse(const QString& stored, Parsed* out) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kMarker)
        return false;
    bool ok = false;
    out->iterations = parts[1].toInt(&ok);
    if (!ok || out->iterations < 1)
        return false;
    out->salt = QByteArray::fromHex(parts[2].toLatin1());
    out->key = QByteArray::fromHex(parts[3].toLatin1());
    // fromHex() skips characters that are not hex digits, so the lengths reveal a damaged salt or
    // key.
    return out->salt.size() == 16 && out->key.size() == 32;
}

} // namespace

QString HashOperatorPassword(const QString& password) {
    QByteArray salt(16, '\0');
    // Stops the program, since a salt left at zeros would be the same for every password.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size())) != 1)
        qFatal("no random bytes for a password salt");
    QByteArray key = derive(password, salt, kPasswordIterations);
    // The count is stored with the hash, so hashes made with another count can still be checked
    // after kPasswordIterations changes.
    return kMarker + QLatin1Char('$') + QString::number(kPasswordIterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toHex()) + QLatin1Char('$') + QString::fromLatin1(key.toHex());
}

bool isPasswordHash(const QString& stored) {
    Parsed p;
    return parse(stored, &p);
}

bool CheckOperatorPassword(const QString& stored, const QString& typed, bool caseMatters) {
    Parsed p;
    if (parse(stored, &p)) {
        // Uses the stored salt and count. Case does not matter for a hash, whatever `caseMatters`
        // says, because derive() folds it.
        QByteArray key = derive(typed, p.salt, p.iterations);
        // The sizes come first: a failed derivation gives 0 bytes, not 32, and must not count as a
        // match. CRYPTO_memcmp takes the same time wherever the keys differ.
        return key.size() == p.key.size() &&
               CRYPTO_memcmp(key.constData(), p.key.constData(), key.size()) == 0;
    }
    if (caseMatters)
        return stored == typed;
    // With `caseMatters` false, a stored "Abc" accepts "aBC".
    return foldAsciiCase(stored) == foldAsciiCase(typed);
}

} // namespace sd
