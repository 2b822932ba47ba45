#pragma once

#include <QByteArray>
#include <QString>

#include "outcome.h"

#include <mutex>
#include <optional>

// The estimating software's decryption library, data/libdevoduv.so beside the program. It is
// loaded on first use and stays loaded; its export is looked up once.
class Decryptor {
public:
    explicit Decryptor(QString libraryPath);
    ~Decryptor();
    Decryptor(const Decryptor&) = delete;
    Decryptor& operator=(const Decryptor&) = delete;

    // Loads the library if not done yet; false when it or its export is missing.
    bool available();

    // Why the library cannot be used, in the user's words (empty while it can).
    QString problem() const;

    // Deciphers the Segment's bytes in place (the bytes actually held are passed). False when
    // the library is not available; the bytes are then unchanged. Once available() has
    // answered, several threads may decipher at once: the library is entered by one at a time,
    // as nothing says it may be entered twice.
    bool decipher(QByteArray& bytes);

    // The missing-library notice, once per run: the first call after beginRun() that finds
    // the library unavailable returns it, later ones return nothing.
    void beginRun() { m_reported = false; }
    std::optional<Notice> unavailableNoticeOnce();
    // Whether unavailableNoticeOnce() has returned the notice in this run, and the notice.
    bool noticeGiven() const { return m_reported; }
    Notice unavailableNotice() const;

    // The library's path, for a Decryptor of the same library.
    const QString& libraryPath() const { return m_libraryPath; }

private:
    QString m_libraryPath;
    void* m_library = nullptr;
    void* m_function = nullptr;
    bool m_loadTried = false;
    bool m_reported = false;
    QString m_problem;
    std::mutex m_calling; // held while the library deciphers
};
