/*
 * Issues one GET per call on a shared QNetworkAccessManager and guards each reply with a deadline
 * timer and a body-size check. Either guard aborts the reply after recording its reason in a reply
 * property. The finished handler turns that reason, a network error, a non-2xx status, an
 * oversized body or the body into one HttpReply for done.
 */
#include "networkhttpget.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Why a request was aborted by this class rather than failed by the network.
const char* const AbortReason = "veredoAbortReason";

} // namespace

NetworkHttpGet::NetworkHttpGet(int timeoutMs, QObject* parent)
    : QObject(parent), m_timeoutMs(timeoutMs) {}

NetworkHttpGet::~NetworkHttpGet() {
    // Aborting emits finished(); the replies must not call back into objects being destroyed.
    for (QNetworkReply* reply : m_network.findChildren<QNetworkReply*>()) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
    }
}

void NetworkHttpGet::get(const QUrl& url, std::function<void(const HttpReply&)> done) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_network.get(request);

    // The timer is a child of the reply, so it goes away with the reply and cannot fire after it
    // is deleted.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply, ms = m_timeoutMs] {
        reply->setProperty(AbortReason, QStringLiteral("no answer within %1 ms").arg(ms));
        reply->abort();
    });
    deadline->start(m_timeoutMs);

    const QString tooLarge = QStringLiteral("reply larger than %1 bytes").arg(MaxBody);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received) {
        // isRunning keeps a reply that has already finished from being aborted.
        if (received > MaxBody && reply->isRunning()) {
            reply->setProperty(AbortReason, tooLarge);
            reply->abort();
        }
    });

    connect(reply, &QNetworkReply::finished, this, [reply, tooLarge, done = std::move(done)] {
        reply->deleteLater();
        HttpReply result;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The recorded reason is checked first because an abort also sets a network error. A reply
        // without an HTTP status reads 0 and fails the range check as "HTTP status 0".
        if (const QString reason = reply->property(AbortReason).toString(); !reason.isEmpty())
            result.error = reason;
        else if (reply->error() != QNetworkReply::NoError)
            result.error = reply->errorString();
        else if (status < 200 || status > 299)
            result.error = QStringLiteral("HTTP status %1").arg(status);
        else if (reply->bytesAvailable() > MaxBody) // arrived at once, before any progress
            result.error = tooLarge;
        else
            result.body = reply->readAll();
        done(result);
    });
}
