/*
 * Answers HTTP requests on a loopback port with one stored reply, for tests. The constructor
 * listens on a port the system picks and routes new connections to serve. serve buffers each
 * socket's bytes in a dynamic property until a blank line ends the headers, records the request
 * line once, and then, unless silent, writes the current status and body and disconnects.
 */
#include "cannedhttpserver.h"

#include <QTcpSocket>

CannedHttpServer::CannedHttpServer() {
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, &CannedHttpServer::serve);
}

void CannedHttpServer::answer(const QByteArray& status, const QByteArray& body) {
    m_status = status;
    m_body = body;
}

QString CannedHttpServer::server() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
}

// Closing the probe leaves a port that was free a moment ago with no listener, so connecting to it
// is refused.
QString CannedHttpServer::refusingServer() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

void CannedHttpServer::serve() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray request = socket->property("request").toByteArray() + socket->readAll();
            socket->setProperty("request", request);
            if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            m_requests.append(request.left(request.indexOf("\r\n")));
            if (m_silent)
                return;
            socket->write("HTTP/1.1 " + m_status + "\r\nContent-Type: text/plain\r\n" +
                          "Content-Length: " + QByteArray::number(m_body.size()) +
                          "\r\nConnection: close\r\n\r\n" + m_body);
            socket->disconnectFromHost();
        });
    }
}
