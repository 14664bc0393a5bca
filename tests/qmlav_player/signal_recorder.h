// A log of every signal that a set of objects emits, in emission order and
// with its arguments, e.g. "stateChanged(3)" or
// "playlist.currentItemChanged()". Connected directly, so it records on the
// emitting thread; use it on the GUI thread only.
#ifndef KOVRA_TESTS_QMLAV_PLAYER_SIGNAL_RECORDER_H
#define KOVRA_TESTS_QMLAV_PLAYER_SIGNAL_RECORDER_H

#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kovra::test {

class SignalRecorder : public QObject {
public:
    // Watches every signal that the object's class and its bases declare
    // below QObject. The prefix, when given, is written before each name.
    void watch(QObject* sender, const QString& prefix = QString());
    QStringList log() const { return m_log; }
    void clear() { m_log.clear(); }

    // Receives the watched signals; the method ids past QObject's name the
    // watched signals.
    int qt_metacall(QMetaObject::Call call, int id, void** args) override;

private:
    struct Watched {
        QMetaMethod signal;
        QString prefix;
    };
    QVector<Watched> m_watched;
    QStringList m_log;
};

}  // namespace kovra::test

#endif  // KOVRA_TESTS_QMLAV_PLAYER_SIGNAL_RECORDER_H
