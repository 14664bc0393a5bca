// Which manifest versions count as newer than the application's own.
#include "version_compare.h"

#include <QtTest>

class VersionCompareTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a candidate version, the application's current version and whether the
    // candidate must count as newer; QtTest runs newerThanCurrent once per row.
    void newerThanCurrent_data() {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");

        QTest::newRow("next patch") << "1.0.5"
                                    << "1.0.4" << true;
        QTest::newRow("same") << "1.0.4"
                              << "1.0.4" << false;
        QTest::newRow("older patch") << "1.0.3"
                                     << "1.0.4" << false;
        QTest::newRow("next minor") << "1.1.0"
                                    << "1.0.4" << true;
        // Parts are compared from the left and the first difference decides: major 0 is below 1,
        // so the larger minor and patch of 0.9.9 never come into play.
        QTest::newRow("older major, larger rest") << "0.9.9"
                                                  << "1.0.4" << false;
        // A missing part counts as zero, so "2.0" reads as 2.0.0 and its major 2 beats 1.
        QTest::newRow("two parts, next major") << "2.0"
                                               << "1.0.4" << true;
        QTest::newRow("one part, next major") << "2"
                                              << "1.0.4" << true;
        // "1.0" reads as 1.0.0, which is below 1.0.4 at the patch part.
        QTest::newRow("two parts, same major") << "1.0"
                                               << "1.0.4" << false;
        QTest::newRow("missing part is zero") << "1.0.0"
                                              << "1.0" << false;
        QTest::newRow("fourth part ignored") << "1.0.4.9"
                                             << "1.0.4" << false;
        QTest::newRow("fourth part ignored, current") << "1.0.5"
                                                      << "1.0.4.9" << true;
        // A part with no leading digits counts as zero, so 1.0.x reads as 1.0.0.
        QTest::newRow("part without digits is zero") << "1.0.x"
                                                     << "1.0.4" << false;
        // A part's leading digits are its value: "0-beta" gives 0 and "5rc1" gives 5, so 1.1.0 and
        // 1.0.5 are both newer.
        QTest::newRow("leading digits of a part") << "1.1.0-beta"
                                                  << "1.0.4" << true;
        QTest::newRow("leading digits, patch") << "1.0.5rc1"
                                               << "1.0.4" << true;
        // The empty middle part is zero, so "1..5" reads as 1.0.5, which beats 1.0.4.
        QTest::newRow("empty parts") << "1..5"
                                     << "1.0.4" << true;
        QTest::newRow("empty text") << ""
                                    << "1.0.4" << false;
        // The parts are never folded into one number: 2000 in the minor part cannot outweigh a
        // larger major, and 1000 in the patch part cannot outweigh a larger minor.
        QTest::newRow("no spill from minor") << "1.2000.0"
                                             << "3.0.0" << false;
        QTest::newRow("no spill from patch") << "1.0.1000"
                                             << "1.1.0" << false;
        QTest::newRow("large minor still newer") << "1.1000.0"
                                                 << "1.999.999" << true;
        // Leading zeros do not change the value: 0005 is 5 and 01.00.04 equals 1.0.4.
        QTest::newRow("leading zeros") << "1.0.0005"
                                       << "1.0.4" << true;
        QTest::newRow("leading zeros, equal") << "01.00.04"
                                              << "1.0.4" << false;
        // Digit runs longer than any integer width still compare by their numeric value.
        QTest::newRow("beyond 64 bits") << "1.0.99999999999999999999999"
                                        << "1.0.4" << true;
        QTest::newRow("beyond 64 bits, both") << "1.0.99999999999999999999998"
                                              << "1.0.99999999999999999999999" << false;
        QTest::newRow("beyond 64 bits, longer wins") << "1.0.100000000000000000000000"
                                                     << "1.0.99999999999999999999999" << true;
        // 18446744073709551616 is 2^64; a wrapping 64-bit parse would give 0, making 1.0.0 older
        // than 1.0.4, so the row expects true.
        QTest::newRow("2^64 does not wrap to 0") << "1.0.18446744073709551616"
                                                 << "1.0.4" << true;
        // Neither a plus sign nor a blank is a digit, so "+9" and " 9" have no leading digits and
        // count as zero.
        QTest::newRow("sign is not a digit") << "1.0.+9"
                                             << "1.0.4" << false;
        QTest::newRow("blank before digits") << "1.0. 9"
                                             << "1.0.4" << false;
        // Digits outside ASCII do not count, so this patch part is zero as well.
        QTest::newRow("non-ASCII digits are not digits")
            << QString::fromUtf8("1.0.\xd9\xa9") << "1.0.4" << false;
    }

    void newerThanCurrent() {
        QFETCH(QString, candidate);
        QFETCH(QString, current);
        QFETCH(bool, newer);
        QCOMPARE(kovra::updater::isNewerVersion(candidate, current), newer);
    }
};

// QTEST_APPLESS_MAIN creates no application object; isNewerVersion is given both strings directly.
QTEST_APPLESS_MAIN(VersionCompareTest)
#include "version_compare_test.moc"
