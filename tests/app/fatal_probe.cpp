// Starts the program as told by its argument and ends it fatally. An exit routine that ran would
// print a marker, and a fatal box that is shown prints "fatal box <window id>".
//   load           a window description that cannot be loaded
//   out-of-memory  config.ini asks for 2000000000 numbers in random mode, the address space is
//                  limited once the window is shown, and Start is clicked (not watched)
#include "app/main_window.h"
#include "app/program_entry.h"
#include "kit/message_box.h"
#include "platform/cp936.h"
#include "platform/exit_list.h"
#include "storage/settings_file.h"
#include "support/address_limit.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

void startHugeRun()
{
    writeSetting(Setting::CustomMode, cp936::fromUtf8("假"));
    writeSetting(Setting::Count, "2000000000");
    QTimer::singleShot(0, [] {
        MainWindow *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *main = qobject_cast<MainWindow *>(w))
                window = main;
        if (!window || !addressLimit::limitToCurrentPlus(256 << 20))
            std::exit(4);
        kit::messageBoxSeam::pushAnswer(2);
        window->startButton->click();
    });
}

// Tells the native window of the fatal box once it is shown, so that another X client can destroy
// it.
void tellFatalBox()
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        std::printf("fatal box %llu\n", static_cast<unsigned long long>(box->winId()));
        std::fflush(stdout);
    });
    poll->start();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const QByteArray mode = argv[1];
    registerExitRoutine([] { std::puts("exit routine ran"); });
    tellFatalBox();
    QString description = QStringLiteral(":/mainwindow.ui");
    if (mode == "load")
        description = QStringLiteral(":/no-such-window.ui");
    else if (mode == "out-of-memory")
        startHugeRun();
    else
        return 2;
    int result = programEntry(description);
    runExitRoutines();
    return result;
}
