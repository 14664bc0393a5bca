/*
 * Records signals of the watched senders as text entries such as "prefix.name(0)". watch connects
 * each signal declared below QObject to a slot index of the recorder's own, and qt_metacall maps
 * that index back to the signal and formats its arguments.
 */
#include "signal_recorder.h"

#include <QMetaType>
#include <QVariant>

namespace kovra::test {

void SignalRecorder::watch(QObject* sender, const QString& prefix) {
    const QMetaObject* meta = sender->metaObject();
    const int first = QObject::staticMetaObject.methodCount();
    for (int i = first; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal) continue;
        // Recorder indices start after QObject's methods, one per watched signal, in the order
        // appended.
        const int id = QObject::staticMetaObject.methodCount() + m_watched.size();
        m_watched.append({method, prefix});
        QMetaObject::connect(sender, i, this, id, Qt::DirectConnection);
    }
}

int SignalRecorder::qt_metacall(QMetaObject::Call call, int id, void** args) {
    // QObject's handler lowers id by its own method count, so 0 here is the first watched signal.
    id = QObject::qt_metacall(call, id, args);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod) return id;
    if (id >= m_watched.size()) return id - m_watched.size();
    const Watched& watched = m_watched[id];
    QStringList values;
    // args[0] holds the return value, so parameter p is read from args[p + 1].
    for (int p = 0; p < watched.signal.parameterCount(); ++p) {
        const int type = watched.signal.parameterType(p);
        if (QMetaType::typeFlags(type) & QMetaType::IsEnumeration)
            values << QString::number(*static_cast<const int*>(args[p + 1]));
        else
            values << QVariant(type, args[p + 1]).toString();
    }
    QString entry = watched.prefix.isEmpty() ? QString() : watched.prefix + QLatin1Char('.');
    entry += QString::fromLatin1(watched.signal.name()) + QLatin1Char('(') +
             values.join(QStringLiteral(", ")) + QLatin1Char(')');
    m_log << entry;
    return -1;
}

}  // namespace kovra::test
