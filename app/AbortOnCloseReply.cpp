/*
 * Wraps an inner reply: copies its request, url and metadata onto itself and re-emits its signals,
 * so readers see one reply whose close() aborts the inner one. Reads go straight to the inner
 * reply, because this device is opened unbuffered.
 */
#include "AbortOnCloseReply.h"

AbortOnCloseReply::AbortOnCloseReply(QNetworkReply* inner)
    : QNetworkReply(inner->parent()), inner_(inner) {
    // The wrapper takes the inner reply's old parent, and reparenting the inner reply makes it die
    // with the wrapper.
    inner_->setParent(this);
    setRequest(inner_->request());
    setOperation(inner_->operation());
    setUrl(inner_->url());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);

    connect(inner_, &QNetworkReply::metaDataChanged, this, [this] {
        takeMetaData();
        emit metaDataChanged();
    });
    connect(inner_, &QNetworkReply::redirected, this, &QNetworkReply::redirected);
    connect(inner_, &QNetworkReply::downloadProgress, this, &QNetworkReply::downloadProgress);
    connect(inner_, &QIODevice::readyRead, this, [this] { emit readyRead(); });
    connect(inner_, &QNetworkReply::errorOccurred, this, [this](NetworkError code) {
        setError(code, inner_->errorString());
        emit errorOccurred(code);
    });
    connect(inner_, &QNetworkReply::finished, this, [this] {
        takeMetaData();
        // Metadata is copied before finished is emitted, so a finished handler reads the final
        // headers, status and error.
        setFinished(true);
        emit finished();
    });
}

void AbortOnCloseReply::abort() { inner_->abort(); }

void AbortOnCloseReply::close() {
    // Abort comes first, because the base close alone would leave the inner request running.
    inner_->abort();
    QNetworkReply::close();
}

qint64 AbortOnCloseReply::bytesAvailable() const {
    return inner_->bytesAvailable() + QNetworkReply::bytesAvailable();
}

qint64 AbortOnCloseReply::readData(char* data, qint64 maxSize) {
    const qint64 n = inner_->read(data, maxSize);
    // An empty read of a finished reply is its end.
    return n == 0 && inner_->isFinished() ? -1 : n;
}

void AbortOnCloseReply::takeMetaData() {
    setUrl(inner_->url());
    for (const auto& header : inner_->rawHeaderPairs()) setRawHeader(header.first, header.second);
    for (const auto attribute :
         {QNetworkRequest::HttpStatusCodeAttribute, QNetworkRequest::HttpReasonPhraseAttribute,
          QNetworkRequest::RedirectionTargetAttribute, QNetworkRequest::SourceIsFromCacheAttribute,
          QNetworkRequest::ConnectionEncryptedAttribute})
        setAttribute(attribute, inner_->attribute(attribute));
    // The error is overwritten only when the inner reply has one, so NoError leaves an earlier
    // error as it was set.
    if (inner_->error() != NoError) setError(inner_->error(), inner_->errorString());
}
