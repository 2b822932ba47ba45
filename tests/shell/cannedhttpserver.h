#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>

// An HTTP server on 127.0.0.1 for tests: every request gets the same canned answer (a status
// line and a body), or none at all when silent. Records the request lines.
class CannedHttpServer : public QObject {
    Q_OBJECT
public:
    CannedHttpServer();

    // The answer to every request: "200 OK", "404 Not Found", …
    void answer(const QByteArray& status, const QByteArray& body);
    // Accepts connections and reads requests but never answers.
    void stayQuiet() { m_silent = true; }

    // "127.0.0.1:port"
    QString server() const;
    // The first line of every request received, e.g. "GET /Software-version.txt HTTP/1.1".
    const QList<QByteArray>& requests() const { return m_requests; }

    // A "127.0.0.1:port" where nothing listens: connections are refused.
    static QString refusingServer();

private:
    void serve();

    QTcpServer m_server;
    QByteArray m_status = "200 OK";
    QByteArray m_body;
    bool m_silent = false;
    QList<QByteArray> m_requests;
};
