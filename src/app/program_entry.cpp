#include "app/program_entry.h"

#include "app/main_window.h"
#include "generator/result_numbers.h"
#include "kit/destroyed_window_watch.h"
#include "kit/fatal_box.h"
#include "kit/qt_translation.h"
#include "kit/text.h"
#include "platform/exit_list.h"
#include "platform/fatal.h"
#include "platform/out_of_memory.h"

#include <QApplication>
#include <QFont>
#include <QSemaphore>
#include <QThreadPool>

#include <pthread.h>

#include <atomic>

#include <csignal>

namespace {

// Painting splits large fills and image conversions into pieces for the global thread pool and
// waits for them. A pool thread that cannot be started (no address space left for its stack)
// leaves its piece undone and the painter waiting for good. So the pool gets its threads at
// start-up, keeps them and starts no other.
constexpr int kPaintingThreads = 2;

std::atomic<bool> threadStartFailed{false};
QtMessageHandler previousMessageHandler = nullptr;

// Qt tells of a thread that could not be started only by this warning.
void noteThreadStartFailure(
    QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("QThread::start:")))
        threadStartFailed = true;
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
}

std::size_t defaultThreadStackBytes()
{
    pthread_attr_t attributes;
    std::size_t bytes = 0;
    if (::pthread_getattr_default_np(&attributes) == 0) {
        ::pthread_attr_getstacksize(&attributes, &bytes);
        ::pthread_attr_destroy(&attributes);
    }
    return bytes;
}

// Where a thread cannot be started, the program ends with the out-of-memory error on standard
// error alone: a box could not be painted.
void startPaintingThreads()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->setMaxThreadCount(kPaintingThreads);
    // Static: a task may still be inside acquire() once this function has returned.
    static QSemaphore running;
    static QSemaphore release;
    previousMessageHandler = qInstallMessageHandler(noteThreadStartFailure);
    // Each task holds its thread until all of them run, so that each gets a thread of its own.
    for (int i = 0; i < kPaintingThreads; ++i)
        pool->start([] {
            running.release();
            release.acquire();
        });
    qInstallMessageHandler(previousMessageHandler);
    if (threadStartFailed)
        fatalOutOfMemory(defaultThreadStackBytes());
    running.acquire(kPaintingThreads);
    release.release(kPaintingThreads);
}

void initRuntime()
{
    // A write beyond the file-size limit (ulimit -f) then fails like one on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    initOutOfMemoryReport();
    startPaintingThreads();
    kit::installFatalReporter();
    kit::installQtChineseTranslation();
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(12);
    QApplication::setFont(font);
}

} // namespace

void prepareToolkit()
{
    limitAddressSpaceReserves();
    // Newer toolkits paint large areas and convert images in pieces on a thread pool of their
    // own, whose threads cannot be started here beforehand; without it they paint on the UI thread
    // alone, which cannot wait for a thread that failed to start. Older ones ignore the variable.
    qputenv("QT_NO_GUI_THREADPOOL", "1");
}

int programEntry(const QString &windowDescription)
{
    initRuntime();
    createResultNumbers();
    registerExitRoutine(releaseResultNumbers);
    std::unique_ptr<MainWindow> window = MainWindow::load(windowDescription);
    if (!window)
        fatalError(kit::gbk("载入启动窗口失败"));
    window->show();
    kit::DestroyedWindowWatch watch(window.get());
    QApplication::exec();
    return 0;
}
