// A small program built from the shell's own parts, for tests that need a
// real process but not the scene:
//   shell_probe single-instance [application name]
//       the program's single-instance start; prints "first" once it runs as
//       the first instance and "showUp" for every later start
//   shell_probe translation CONTEXT SOURCE
//       installs the translation as main does for the system locale and
//       prints the translation of SOURCE in CONTEXT
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTranslator>
#include <cstdio>
#include <cstring>

#include "SingleApplication.h"
#include "Startup.h"

namespace {
void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "single-instance") == 0) {
        kovra::startup::setApplicationIdentity();
        if (argc >= 3) QCoreApplication::setApplicationName(QString::fromUtf8(argv[2]));
        SingleApplication app(argc, argv);
        QObject::connect(&app, &SingleApplication::showUp, [] { say("showUp"); });
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, [&] {
            char buffer[256];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) app.quit();
        });
        say("first");
        return app.exec();
    }
    if (argc >= 4 && std::strcmp(argv[1], "translation") == 0) {
        kovra::startup::setApplicationIdentity();
        QCoreApplication app(argc, argv);
        QTranslator translator;
        kovra::startup::installTranslation(translator);
        say(QCoreApplication::translate(argv[2], argv[3]));
        return 0;
    }
    std::fprintf(stderr,
                 "usage: shell_probe single-instance [name] | translation CONTEXT SOURCE\n");
    return 2;
}
