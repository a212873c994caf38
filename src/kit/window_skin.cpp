/*
 * Forwards the title to the window it is given; that window is also its Qt parent, so the skin is
 * deleted with it.
 */
#include "kit/window_skin.h"

#include <QWidget>

namespace kit {

WindowSkin::WindowSkin(QWidget *window)
    : QObject(window)
    , window_(window)
{
}

QString WindowSkin::title() const
{
    return window_->windowTitle();
}

void WindowSkin::setTitle(const QString &title)
{
    window_->setWindowTitle(title);
}

} // namespace kit
