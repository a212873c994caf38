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

#include <csignal>

namespace {

void initRuntime()
{
    // A write beyond the file-size limit (ulimit -f) then fails like one on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    initOutOfMemoryReport();
    kit::installFatalReporter();
    kit::installQtChineseTranslation();
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(12);
    QApplication::setFont(font);
}

} // namespace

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
