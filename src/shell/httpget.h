#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

// The body of one HTTP GET, or why there is none.
struct HttpReply {
    QByteArray body;
    QString error; // empty when the server answered with a 2xx status

    bool ok() const { return error.isEmpty(); }
};

// Fetches one file over HTTP without blocking the caller.
class HttpGet {
public:
    virtual ~HttpGet() = default;

    // Starts the request and returns at once; done runs once, later, on the caller's thread,
    // with the reply (an unreachable server, an error status or a timeout come as an error).
    // A request whose HttpGet is destroyed first never calls done.
    virtual void get(const QUrl& url, std::function<void(const HttpReply&)> done) = 0;
};
