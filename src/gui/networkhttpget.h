#pragma once

#include "httpget.h"

#include <QNetworkAccessManager>
#include <QObject>

// HTTP GET through Qt Network on the caller's event loop. A request that has not finished
// after timeoutMs is aborted and reported as an error, and so is a body larger than MaxBody
// (the version file is a few lines; anything bigger is not one). Nothing is cached.
class NetworkHttpGet : public QObject, public HttpGet {
public:
    static constexpr qint64 MaxBody = 64 * 1024;

    explicit NetworkHttpGet(int timeoutMs, QObject* parent = nullptr);
    // Pending requests are aborted without calling their done.
    ~NetworkHttpGet() override;

    void get(const QUrl& url, std::function<void(const HttpReply&)> done) override;

private:
    int m_timeoutMs;
    QNetworkAccessManager m_network;
};
