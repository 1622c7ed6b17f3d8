/*
 * Builds database files that carry a valid key but contradict themselves inside. One function
 * makes an encrypted one-page database, decrypts that page by hand, changes the page size in its
 * header, then encrypts and signs it again so that the codec still accepts the page. The other
 * changes a full shop database's schema table through SQL. Both report a failed step by returning
 * false, and a half-made file may then stay at the path.
 */
#include "support/DamagedFiles.h"

#include "core/data/Schema.h"
#include "db/Database.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace sdtest {

namespace {

// SQLCipher 3's page format: 16 bytes of salt at the start of page 1, then the page encrypted with
// AES-256-CBC, then the reserved tail of IV (16) and HMAC-SHA1 (20), padded to 48.
constexpr int kPage = 1024;
constexpr int kReserve = 48;
constexpr int kSalt = 16;
constexpr int kIv = 16;

// Replaces `data` by its AES-256-CBC result in either direction. Padding is off, so the length
// does not change and must be a multiple of 16; the page body is 1024 - 16 - 48 = 960 bytes.
bool cbc(bool encrypt, const unsigned char* key, const unsigned char* iv, QByteArray& data) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, tail = 0;
    QByteArray out(data.size() + 32, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    const bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
                    EVP_CipherUpdate(ctx, o, &n, in, static_cast<int>(data.size())) == 1 &&
                    EVP_CipherFinal_ex(ctx, o + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    out.truncate(n + tail);
    data = out;
    return ok && data.size() == kPage - kSalt - kReserve;
}

} // namespace

bool writeForeignPageSizeFile(const QString& path, const QString& key, int pageSize) {
    QFile::remove(path);
    {
        // The block closes the connection before the raw read below. Setting user_version makes
        // SQLite write page 1, which is the whole file while there are no tables.
        sd::Database db;
        if (!db.open(path, key, nullptr, true) || !db.execScript(QStringLiteral("PRAGMA user_version = 1")))
            return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray page = file.read(kPage);
    if (page.size() != kPage || file.size() != kPage)
        return false;
    const QByteArray pass = key.toUtf8();
    const auto* salt = reinterpret_cast<const unsigned char*>(page.constData());
    unsigned char cipherKey[32];
    unsigned char hmacKey[32];
    unsigned char hmacSalt[kSalt];
    // SQLCipher salts the HMAC key with the file's salt, each byte XORed with 0x3a.
    for (int i = 0; i < kSalt; ++i)
        hmacSalt[i] = salt[i] ^ 0x3a;
    if (PKCS5_PBKDF2_HMAC_SHA1(pass.constData(), static_cast<int>(pass.size()), salt, kSalt, 64000, 32,
                               cipherKey) != 1 ||
        PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(cipherKey), 32, hmacSalt, kSalt, 2, 32,
                               hmacKey) != 1)
        return false;
    const int end = kPage - kReserve;
    const QByteArray iv = page.mid(end, kIv);
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.constData());
    QByteArray body = page.mid(kSalt, end - kSalt);
    if (!cbc(false, cipherKey, ivBytes, body))
        return false;
    // The header's page size, big-endian at offset 16 of the page: the first bytes after the salt.
    body[0] = static_cast<char>((pageSize >> 8) & 0xff);
    // For 512 (0x0200) the two bytes become 0x02 and 0x00.
    body[1] = static_cast<char>(pageSize & 0xff);
    if (!cbc(true, cipherKey, ivBytes, body))
        return false;
    // The HMAC covers the new ciphertext, the IV and the page number, here 1 as four little-endian
    // bytes.
    const QByteArray signedPart = body + iv + QByteArray("\x01\x00\x00\x00", 4);
    unsigned char mac[20];
    unsigned int macSize = 0;
    HMAC(EVP_sha1(), hmacKey, 32, reinterpret_cast<const unsigned char*>(signedPart.constData()),
         static_cast<size_t>(signedPart.size()), mac, &macSize);
    page.replace(kSalt, body.size(), body);
    // The MAC follows the IV at 976 + 16 = 992; the last 12 bytes are padding and stay.
    page.replace(end + kIv, 20, QByteArray(reinterpret_cast<const char*>(mac), 20));
    return file.seek(0) && file.write(page) == kPage;
}

bool writeSchemaTypeMismatchFile(const QString& path, const QString& key, const QString& table,
                                 const QString& type) {
    if (!sd::createShopDatabase(path, key))
        return false;
    sd::Database db;
    // writable_schema holds for this connection alone, so the update must run on the same one.
    return db.open(path, key) && db.execScript(QStringLiteral("PRAGMA writable_schema = ON")) &&
           db.exec(QStringLiteral("UPDATE sqlite_master SET type = ? WHERE name = ?"), {type, table});
}

} // namespace sdtest
