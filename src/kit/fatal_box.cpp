#include "kit/fatal_box.h"

#include "kit/destroyed_window_watch.h"
#include "kit/text.h"
#include "platform/cp936.h"
#include "platform/fatal.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <cstdio>

namespace kit {

namespace {

bool canShowWindows()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!qobject_cast<QApplication *>(application)
        || QThread::currentThread() != application->thread())
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void reportFatal(const std::string &text)
{
    const std::string utf8 = cp936::toUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
    if (!canShowWindows())
        return;
    QMessageBox box(
        QMessageBox::Critical, QStringLiteral("错误"), toShownQString(text), QMessageBox::Ok);
    // Closing the box, also with its close button, counts as OK.
    box.setEscapeButton(QMessageBox::Ok);
    // Another program may destroy the box's window: the box then counts as closed too, so that
    // the program ends instead of waiting for good.
    DestroyedWindowWatch watch(&box);
    box.exec();
}

} // namespace

void installFatalReporter()
{
    setFatalReporter(&reportFatal);
}

} // namespace kit
