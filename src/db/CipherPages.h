#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace sd {

// Checks that every page of a SQLCipher 3 file (1 KiB pages, HMAC-SHA1 of each page's ciphertext,
// its IV and its number) was written with the database key and is whole, from the file's bytes,
// without decrypting them or walking the B-trees: what a copy of a sound database needs to show
// that it arrived intact, at a fraction of a quick_check. A file in any other format, or one whose
// first page does not authenticate, is "not authenticated": the caller checks it the slow way.
class CipherPages {
public:
    explicit CipherPages(const QString& key);
    ~CipherPages();
    CipherPages(const CipherPages&) = delete;
    CipherPages& operator=(const CipherPages&) = delete;

    // The file's bytes from `offset` on. The block at offset 0 comes first; the others in any
    // order and from several threads at once. A block that does not begin and end on a page
    // boundary is the file's end: its last part page is noted, not checked.
    void add(qint64 offset, const char* data, qint64 size);
    // Every byte added was in a page that authenticated.
    bool allAuthentic() const;
    qint64 pages() const { return m_pages.load(); }
    // Why allAuthentic() is false (the first page that failed, or why none was checked).
    QString problem() const;

    static constexpr int kPageSize = 1024;

private:
    bool deriveKey(const unsigned char* salt);
    bool authentic(const unsigned char* page, qint64 number) const;
    void fail(qint64 page, const QString& why);

    struct Hmac;
    QByteArray m_key;
    std::unique_ptr<Hmac> m_hmac;
    std::atomic<qint64> m_pages{0};
    std::atomic<qint64> m_bytes{0};
    mutable std::mutex m_mutex;
    bool m_keyReady = false;
    qint64 m_firstFailure = -1; // a page number; 0: nothing could be checked
    QString m_problem;
};

} // namespace sd
