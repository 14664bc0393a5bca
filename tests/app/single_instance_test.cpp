// The single-instance start in real processes (the shell's probe program,
// built from the program's own start-up parts): later starts end with status
// 0 and wake the first, a killed first instance blocks nothing, separate
// temporary folders or users never meet, the socket lies in the user's own
// runtime folder, and a socket that cannot listen is reported.
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QSharedMemory>
#include <QTemporaryDir>

#include "SingleApplication.h"
#include "app_test_support.h"

namespace {

using kovra::apptest::Program;
using kovra::apptest::TestEnvironment;

QProcessEnvironment probeEnvironment(const TestEnvironment& env) {
    QProcessEnvironment e = env.processEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    return e;
}

std::unique_ptr<Program> startProbe(const QProcessEnvironment& env, const QStringList& extra = {},
                                    int uid = -1, const QString& program = KOVRA_SHELL_PROBE) {
    auto probe =
        std::make_unique<Program>(program, QStringList{"single-instance"} + extra, env, uid);
    probe->endByClosingInput();
    return probe;
}

// The single-instance key of the user `uid`, for this process's names.
QString instanceKeyOf(int uid) {
    QString key = SingleApplication::instanceKey();
    key.chop(QString::number(::getuid()).size());
    return key + QString::number(uid);
}

bool isSocket(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

TEST(SingleInstanceTest, LaterStartsEndWithZeroAndWakeTheFirstOnceEach) {
    TestEnvironment env;
    auto first = startProbe(probeEnvironment(env));
    ASSERT_TRUE(first->waitForLine("first"));
    for (int start = 1; start <= 3; ++start) {
        auto later = startProbe(probeEnvironment(env));
        EXPECT_EQ(later->waitForExit(), 0) << later->standardOutput().toStdString()
                                           << later->standardError().toStdString() << start;
        EXPECT_FALSE(later->standardOutput().contains("first")) << start;
        ASSERT_TRUE(first->waitForLine("showUp", start)) << start;
        EXPECT_EQ(first->countLines("showUp"), start);
    }
    // Several starts at once: still one showUp each.
    std::vector<std::unique_ptr<Program>> burst;
    for (int i = 0; i < 4; ++i) burst.push_back(startProbe(probeEnvironment(env)));
    for (auto& later : burst)
        EXPECT_EQ(later->waitForExit(), 0)
            << later->standardOutput().toStdString() << later->standardError().toStdString();
    ASSERT_TRUE(first->waitForLine("showUp", 7));
    EXPECT_EQ(first->countLines("showUp"), 7);
}

TEST(SingleInstanceTest, AfterTheFirstEndsANewStartIsFirstAgain) {
    struct Case {
        const char* name;
        bool kill;  // kill -9 leaves the marker and the socket behind
    };
    for (const Case& c : {Case{"normal end", false}, Case{"killed", true}}) {
        TestEnvironment env;
        auto first = startProbe(probeEnvironment(env));
        ASSERT_TRUE(first->waitForLine("first")) << c.name;
        if (c.kill) {
            first->killHard();
        } else {
            first->closeInput();
            ASSERT_EQ(first->waitForExit(), 0) << c.name;
        }
        auto next = startProbe(probeEnvironment(env));
        ASSERT_TRUE(next->waitForLine("first")) << c.name;
        // ... and holds the marker like the first did.
        auto later = startProbe(probeEnvironment(env));
        EXPECT_EQ(later->waitForExit(), 0) << later->standardOutput().toStdString()
                                           << later->standardError().toStdString() << c.name;
        EXPECT_TRUE(next->waitForLine("showUp")) << c.name;
    }
}

TEST(SingleInstanceTest, SeparateTemporaryFoldersDoNotMeet) {
    TestEnvironment one, two;
    auto a = startProbe(probeEnvironment(one));
    auto b = startProbe(probeEnvironment(two));
    EXPECT_TRUE(a->waitForLine("first"));
    EXPECT_TRUE(b->waitForLine("first"));
}

TEST(SingleInstanceTest, AnotherUsersInstanceNeverEndsOurs) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
    TestEnvironment env;
    // A temporary folder that both users share, as /tmp is.
    QTemporaryDir shared("/tmp/kovra-shared-XXXXXX");
    ASSERT_TRUE(shared.isValid());
    ::chmod(QFile::encodeName(shared.path()).constData(), 01777);
    QProcessEnvironment common = probeEnvironment(env);
    common.insert("TMPDIR", shared.path());
    common.remove("XDG_RUNTIME_DIR");
    // The build folder may be closed to other users: theirs runs a copy of the
    // probe from the shared folder.
    const QString theirProbe = shared.path() + "/kovra_shell_probe";
    ASSERT_TRUE(QFile::copy(KOVRA_SHELL_PROBE, theirProbe));
    ::chmod(QFile::encodeName(theirProbe).constData(), 0755);
    const int nobody = 65534;
    auto theirs = startProbe(common, {}, nobody, theirProbe);
    ASSERT_TRUE(theirs->waitForLine("first")) << theirs->standardError().toStdString();

    auto ours = startProbe(common);
    ASSERT_TRUE(ours->waitForLine("first")) << ours->standardError().toStdString();
    auto later = startProbe(common);
    EXPECT_EQ(later->waitForExit(), 0)
        << later->standardOutput().toStdString() << later->standardError().toStdString();
    EXPECT_TRUE(ours->waitForLine("showUp"));
    EXPECT_EQ(theirs->countLines("showUp"), 0);
}

TEST(SingleInstanceTest, TheSocketLiesInTheRuntimeFolderOnly) {
    TestEnvironment env;
    auto first = startProbe(probeEnvironment(env));
    ASSERT_TRUE(first->waitForLine("first")) << first->standardError().toStdString();
    const QString key = SingleApplication::instanceKey();
    EXPECT_TRUE(isSocket(env.runtimeDir() + "/" + key));
    EXPECT_FALSE(QFile::exists(env.tempDir() + "/" + key));
    first->closeInput();
    EXPECT_EQ(first->waitForExit(), 0);
    EXPECT_FALSE(first->standardError().contains("single instance"))
        << first->standardError().toStdString();
}

// In a temporary folder that all users share, another user's socket under our
// name is none of ours: we neither wake it nor fail to listen because of it.
TEST(SingleInstanceTest, ANameTakenInTheSharedFolderByAnotherUserDoesNotStopOurStarts) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
    const int nobody = 65534;
    TestEnvironment env;
    QTemporaryDir shared("/tmp/kovra-shared-XXXXXX");
    ASSERT_TRUE(shared.isValid());
    ::chmod(QFile::encodeName(shared.path()).constData(), 01777);
    // Ours run as nobody; this process, root, is the other user and takes the
    // name first. Nobody cannot remove root's socket from a sticky folder.
    QLocalServer theirs;
    theirs.setSocketOptions(QLocalServer::WorldAccessOption);  // anyone may knock
    ASSERT_TRUE(theirs.listen(shared.path() + "/" + instanceKeyOf(nobody)));
    const QString runtime = shared.path() + "/runtime-of-ours";
    ASSERT_TRUE(QDir().mkdir(runtime));
    ASSERT_EQ(::chown(QFile::encodeName(runtime).constData(), nobody, nobody), 0);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    QProcessEnvironment ours = probeEnvironment(env);
    ours.insert("TMPDIR", shared.path());
    ours.insert("XDG_RUNTIME_DIR", runtime);
    // The build folder may be closed to other users: ours is a copy.
    const QString probe = shared.path() + "/kovra_shell_probe";
    ASSERT_TRUE(QFile::copy(KOVRA_SHELL_PROBE, probe));
    ::chmod(QFile::encodeName(probe).constData(), 0755);

    auto first = startProbe(ours, {}, nobody, probe);
    ASSERT_TRUE(first->waitForLine("first")) << first->standardError().toStdString();
    EXPECT_TRUE(isSocket(runtime + "/" + instanceKeyOf(nobody)));
    for (int start = 1; start <= 2; ++start) {
        auto later = startProbe(ours, {}, nobody, probe);
        EXPECT_EQ(later->waitForExit(), 0)
            << later->standardOutput().toStdString() << later->standardError().toStdString();
        EXPECT_TRUE(first->waitForLine("showUp", start)) << start;
    }
    EXPECT_FALSE(theirs.waitForNewConnection(0));  // nobody of ours knocked there
}

TEST(SingleInstanceTest, ASocketThatCannotListenIsReported) {
    TestEnvironment env;
    // A folder under the socket's name: it cannot be removed as a leftover
    // socket would be, and nothing can listen there.
    const QString server = env.runtimeDir() + "/" + SingleApplication::instanceKey();
    ASSERT_TRUE(QDir().mkdir(server));
    auto first = startProbe(probeEnvironment(env));
    ASSERT_TRUE(first->waitForLine("first")) << first->standardError().toStdString();
    first->closeInput();
    EXPECT_EQ(first->waitForExit(), 0);
    const QString error = first->standardError();
    EXPECT_TRUE(error.contains("single instance: cannot listen on \"" + server + "\": "))
        << error.toStdString();
    EXPECT_EQ(error.count("single instance"), 1) << error.toStdString();
}

TEST(SingleInstanceTest, NamesThatDifferOnlyInDroppedCharactersMeet) {
    TestEnvironment env;
    auto first = startProbe(probeEnvironment(env), {"Kovra Media Player"});
    ASSERT_TRUE(first->waitForLine("first"));
    auto later = startProbe(probeEnvironment(env), {"Kovra Media Player?*<>/:"});
    EXPECT_EQ(later->waitForExit(), 0)
        << later->standardOutput().toStdString() << later->standardError().toStdString();
    EXPECT_TRUE(first->waitForLine("showUp"));
    auto other = startProbe(probeEnvironment(env), {"Kovra Media Player 2"});
    EXPECT_TRUE(other->waitForLine("first"));
}

TEST(SingleInstanceTest, ASegmentNobodyOfOursListensBehindDoesNotEndTheStart) {
    // System V keys come from the key file's inode (16 bits of it), so a
    // segment of another key, user or folder can sit under ours, held by a
    // live process. Nothing of ours answers on the socket behind it.
    TestEnvironment env;
    qputenv("TMPDIR", QFile::encodeName(env.tempDir()));
    const QString keyFile = QSharedMemory(SingleApplication::instanceKey()).nativeKey();
    // Leftovers of other runs may sit under the key file's inode already:
    // keep that file (its inode stays taken) and make a new one.
    int segment = -1;
    for (int attempt = 0; attempt < 20 && segment < 0; ++attempt) {
        if (attempt > 0) QFile::rename(keyFile, keyFile + QString::number(attempt));
        ASSERT_TRUE(QFile(keyFile).open(QIODevice::WriteOnly));
        const key_t systemKey = ::ftok(QFile::encodeName(keyFile).constData(), 'Q');
        segment = ::shmget(systemKey, 1, IPC_CREAT | IPC_EXCL | 0600);
    }
    ASSERT_GE(segment, 0);
    void* held = ::shmat(segment, nullptr, SHM_RDONLY);
    ASSERT_NE(held, reinterpret_cast<void*>(-1));

    auto first = startProbe(probeEnvironment(env));
    EXPECT_TRUE(first->waitForLine("first")) << first->standardError().toStdString();
    // ... and is still the one instance.
    auto later = startProbe(probeEnvironment(env));
    EXPECT_EQ(later->waitForExit(), 0)
        << later->standardOutput().toStdString() << later->standardError().toStdString();
    EXPECT_TRUE(first->waitForLine("showUp"));

    // Once the segment in its way is gone, a later start gets a marker of its
    // own; the first instance, which runs without one, still answers it.
    ::shmdt(held);
    ::shmctl(segment, IPC_RMID, nullptr);
    auto afterwards = startProbe(probeEnvironment(env));
    EXPECT_EQ(afterwards->waitForExit(), 0)
        << afterwards->standardOutput().toStdString() << afterwards->standardError().toStdString();
    EXPECT_TRUE(first->waitForLine("showUp", 2));
}

TEST(SingleInstanceKeyTest, KeepsLettersDigitsUnderscoreDashDotAndBlankThenTheUser) {
    struct Case {
        QString organisation;
        QString application;
        QString key;
    };
    const QString user = QString::number(::getuid());
    const Case cases[] = {
        {"Kovra", "Kovra Media Player", "KovraKovra Media Player"},
        {"Ko/v\\ra", "A:b*c?d\"e<f>g|h", "KovraAbcdefgh"},
        {"a_b-c.d e", "x\ty\nz", "a_b-c.d exyz"},
        {QString::fromUtf8("Kövra"), QString::fromUtf8("播放器1"),
         QString::fromUtf8("Kövra播放器1")},
    };
    for (const Case& c : cases) {
        QCoreApplication::setOrganizationName(c.organisation);
        QCoreApplication::setApplicationName(c.application);
        EXPECT_EQ(SingleApplication::instanceKey(), c.key + user) << c.application.toStdString();
    }
}

}  // namespace
