// Qt's image loader ends a request it no longer needs with close(), which for
// HTTP only stops reading: the request goes on and the connection keeps waiting
// for the server. This reply passes another one through unchanged and turns
// close() into abort(), so a thumbnail that is no longer wanted ends at once.
#ifndef KOVRA_ABORT_ON_CLOSE_REPLY_H
#define KOVRA_ABORT_ON_CLOSE_REPLY_H

#include <QNetworkReply>

class AbortOnCloseReply : public QNetworkReply {
public:
    // Takes `inner` as its child.
    explicit AbortOnCloseReply(QNetworkReply* inner);

    void abort() override;
    void close() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    void takeMetaData();

    QNetworkReply* inner_;
};

#endif  // KOVRA_ABORT_ON_CLOSE_REPLY_H
