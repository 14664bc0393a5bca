#include "version_compare.h"

#include <QStringList>
#include <QVector>

namespace kovra::updater {
namespace {

constexpr int kComparedParts = 3;

// The leading digits of a part without leading zeros: "" stands for 0.
QString numberOf(const QString& part) {
    int end = 0;
    while (end < part.size() && part.at(end) >= QLatin1Char('0') &&
           part.at(end) <= QLatin1Char('9'))
        ++end;
    int start = 0;
    while (start < end && part.at(start) == QLatin1Char('0')) ++start;
    return part.mid(start, end - start);
}

QVector<QString> partsOf(const QString& version) {
    const QStringList split = version.split(QLatin1Char('.'));
    QVector<QString> parts(kComparedParts);
    for (int i = 0; i < kComparedParts && i < split.size(); ++i) parts[i] = numberOf(split.at(i));
    return parts;
}

// Digit strings without leading zeros: the longer one is the larger number.
int compareNumbers(const QString& a, const QString& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return QString::compare(a, b);
}

}  // namespace

bool isNewerVersion(const QString& candidate, const QString& current) {
    const QVector<QString> a = partsOf(candidate);
    const QVector<QString> b = partsOf(current);
    for (int i = 0; i < kComparedParts; ++i) {
        const int order = compareNumbers(a.at(i), b.at(i));
        if (order != 0) return order > 0;
    }
    return false;
}

}  // namespace kovra::updater
