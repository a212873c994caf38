// Starts the program as told by its argument and, but for the last mode, ends it fatally. An exit
// routine that ran would print a marker, and a fatal box that is shown prints "fatal box <window
// id>".
//   load           a window description that cannot be loaded
//   out-of-memory  config.ini asks for 2000000000 numbers in random mode, the address space is
//                  limited once the window is shown, and Start is clicked (not watched)
//   no-thread      no thread can be started from the start on
//   no-new-thread  no thread can be started once the window is shown; then the window and a large
//                  image are painted, "painted" is printed, and the window is closed
#include "app/main_window.h"
#include "app/program_entry.h"
#include "kit/message_box.h"
#include "platform/cp936.h"
#include "platform/exit_list.h"
#include "storage/settings_file.h"
#include "support/address_limit.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <pthread.h>

#include <cstddef>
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

// From now on every thread fails to start: its stack would be larger than the address space.
void makeThreadsImpossible()
{
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) != 0
        || ::pthread_attr_setstacksize(&attributes, std::size_t(1) << 50) != 0
        || ::pthread_setattr_default_np(&attributes) != 0)
        std::exit(4);
    ::pthread_attr_destroy(&attributes);
}

// Painting of the window, and the scaling and conversion of an image, split their work among the
// threads of the global pool.
void paintWithoutNewThreads()
{
    QTimer::singleShot(0, [] {
        QWidget *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<MainWindow *>(w))
                window = w;
        if (!window)
            std::exit(4);
        makeThreadsImpossible();
        const QPixmap shot = window->grab();
        QImage image(1024, 1024, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        const QImage scaled
            = image.scaled(700, 700, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage converted = image.convertToFormat(QImage::Format_RGB888);
        if (shot.isNull() || scaled.isNull() || converted.isNull())
            std::exit(4);
        std::puts("painted");
        window->close();
    });
}

// Tells the native window of the fatal box once it is shown, so that another X client can destroy
// it.
void tellFatalBox()
{
    auto *poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Exposed: the window exists for the X server, not only in the requests still to be sent.
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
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
    prepareToolkit();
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
    else if (mode == "no-thread")
        makeThreadsImpossible();
    else if (mode == "no-new-thread")
        paintWithoutNewThreads();
    else
        return 2;
    int result = programEntry(description);
    runExitRoutines();
    return result;
}
