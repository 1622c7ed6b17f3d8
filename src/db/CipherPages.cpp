/*
 * Recomputes the HMAC-SHA1 stored in the pages of a database file and counts the pages that match.
 * The block at offset 0 supplies the salt, from which add() has deriveKey() prepare two keyed hash
 * states; authentic() works on copies of them, so threads share them without a lock. The byte and
 * page totals are atomics, while the key flag and the lowest failing page are guarded by the
 * mutex. allAuthentic() compares the totals, so bytes not matched to a page count against the
 * file.
 */
#include "db/CipherPages.h"

// The one-shot SHA-1 calls are the fast way to run two million short HMACs (no context allocated
// per page); OpenSSL 3 marks them deprecated.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstring>

namespace sd {

namespace {
// SQLCipher 3's defaults, which every file of this program has.
constexpr int kSaltSize = 16;
constexpr int kKeySize = 32;
constexpr int kKdfIterations = 64000;
constexpr int kHmacKdfIterations = 2;
constexpr unsigned char kHmacSaltMask = 0x3a;
constexpr int kIvSize = 16;
constexpr int kHmacSize = 20;
// IV and HMAC, rounded up to the cipher's block of 16.
constexpr int kReserve = 48;
// 1024 - 48 + 16 = 992: the HMAC covers the ciphertext and the IV behind it, and is itself stored
// in bytes 992 to 1011. The 12 bytes after it come from the rounding.
constexpr int kAuthenticated = CipherPages::kPageSize - kReserve + kIvSize;
// SQLite never writes the page holding the lock bytes at 1 GiB.
constexpr qint64 kLockPage = 0x40000000 / CipherPages::kPageSize + 1;
} // namespace

// The HMAC's inner and outer hashes after their key blocks, copied for every page.
struct CipherPages::Hmac {
    SHA_CTX inner;
    SHA_CTX outer;
};

CipherPages::CipherPages(const QString& key) : m_key(key.toUtf8()), m_hmac(std::make_unique<Hmac>()) {}

// Defined here because unique_ptr can delete Hmac only where the struct is complete. The hash
// states depend on the key, so they are wiped before their memory is freed.
CipherPages::~CipherPages() {
    OPENSSL_cleanse(m_hmac.get(), sizeof(Hmac));
}

// Two derivations in a row: passphrase and salt give the cipher key, which with the masked salt
// gives the HMAC key. It writes m_hmac without a lock, so it has to finish before another thread
// checks a page.
bool CipherPages::deriveKey(const unsigned char* salt) {
    unsigned char cipherKey[kKeySize];
    unsigned char hmacSalt[kSaltSize];
    unsigned char hmacKey[kKeySize];
    if (PKCS5_PBKDF2_HMAC_SHA1(m_key.constData(), static_cast<int>(m_key.size()), salt, kSaltSize,
                               kKdfIterations, kKeySize, cipherKey) != 1)
        return false;
    for (int i = 0; i < kSaltSize; ++i)
        hmacSalt[i] = salt[i] ^ kHmacSaltMask;
    const bool ok = PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(cipherKey), kKeySize, hmacSalt,
                                           kSaltSize, kHmacKdfIterations, kKeySize, hmacKey) == 1;
    unsigned char innerPad[SHA_CBLOCK];
    unsigned char outerPad[SHA_CBLOCK];
    // HMAC fills a key shorter than the hash's 64-byte block with zeros, so bytes 32 to 63 of the
    // pads are plain 0x36 and 0x5c.
    for (int i = 0; i < SHA_CBLOCK; ++i) {
        const unsigned char k = i < kKeySize ? hmacKey[i] : 0;
        innerPad[i] = k ^ 0x36;
        outerPad[i] = k ^ 0x5c;
    }
    SHA1_Init(&m_hmac->inner);
    SHA1_Update(&m_hmac->inner, innerPad, sizeof innerPad);
    SHA1_Init(&m_hmac->outer);
    SHA1_Update(&m_hmac->outer, outerPad, sizeof outerPad);
    OPENSSL_cleanse(cipherKey, sizeof cipherKey);
    OPENSSL_cleanse(hmacKey, sizeof hmacKey);
    OPENSSL_cleanse(innerPad, sizeof innerPad);
    OPENSSL_cleanse(outerPad, sizeof outerPad);
    return ok;
}

void CipherPages::fail(qint64 page, const QString& why) {
    std::lock_guard lock(m_mutex);
    // Threads report in no fixed order, so the lowest page wins; 0 is below every real page number
    // and stays once set.
    if (m_firstFailure < 0 || page < m_firstFailure) {
        m_firstFailure = page;
        m_problem = why;
    }
}

bool CipherPages::authentic(const unsigned char* page, qint64 number) const {
    if (number == kLockPage)
        return true;
    // Page 1 begins with the salt, outside the authenticated part.
    const int from = number == 1 ? kSaltSize : 0;
    // Hashed lowest byte first on any machine: page 258 gives 2, 1, 0, 0. The number ties a page
    // to its place, so one copied to another position fails.
    const unsigned char pageNumber[4] = {
        static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
        static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 24)};
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA_CTX inner = m_hmac->inner;
    SHA1_Update(&inner, page + from, kAuthenticated - from);
    SHA1_Update(&inner, pageNumber, sizeof pageNumber);
    SHA1_Final(digest, &inner);
    SHA_CTX outer = m_hmac->outer;
    SHA1_Update(&outer, digest, sizeof digest);
    SHA1_Final(digest, &outer);
    return std::memcmp(digest, page + kAuthenticated, kHmacSize) == 0;
}

void CipherPages::add(qint64 offset, const char* data, qint64 size) {
    // Counted before the checks, so a block that is refused leaves m_bytes ahead of m_pages.
    m_bytes += size;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    if (offset % kPageSize != 0) {
        fail(offset / kPageSize + 1, QStringLiteral("a block begins inside a page"));
        return;
    }
    if (offset == 0 && size > 0) {
        if (size < kPageSize || !deriveKey(bytes)) {
            fail(0, size < kPageSize ? QStringLiteral("the file ends inside a page")
                                     : QStringLiteral("key derivation failed"));
            return;
        }
        // Locking after the hash states are written, and again below before they are read, makes
        // them visible to the other threads.
        std::lock_guard lock(m_mutex);
        m_keyReady = true;
    }
    {
        std::lock_guard lock(m_mutex);
        if (!m_keyReady) {
            m_firstFailure = 0;
            m_problem = QStringLiteral("the first page was not seen first");
        }
        if (m_firstFailure == 0)
            return;
    }
    qint64 number = offset / kPageSize + 1;
    qint64 done = 0;
    // 2560 bytes at offset 0 check pages 1 and 2, leave done at 2048 and report page 3 as cut
    // short. After a mismatch the block's earlier pages are not added to m_pages either.
    for (; size - done >= kPageSize; done += kPageSize, ++number) {
        if (!authentic(bytes + done, number)) {
            fail(number, QStringLiteral("page %1 does not authenticate").arg(number));
            return;
        }
    }
    m_pages += done / kPageSize;
    if (done < size)
        fail(number, QStringLiteral("the file ends inside a page"));
}

bool CipherPages::allAuthentic() const {
    std::lock_guard lock(m_mutex);
    return m_firstFailure < 0 && m_pages.load() > 0 && m_pages.load() * kPageSize == m_bytes.load();
}

QString CipherPages::problem() const {
    std::lock_guard lock(m_mutex);
    if (m_firstFailure >= 0)
        return m_problem;
    return m_pages.load() == 0 ? QStringLiteral("no pages") : QString();
}

} // namespace sd
