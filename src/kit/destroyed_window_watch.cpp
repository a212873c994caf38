#include "kit/destroyed_window_watch.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstring>

namespace kit {

namespace {

// The X11 DestroyNotify event as the xcb platform hands it on.
struct DestroyNotifyEvent {
    std::uint8_t responseType;
    std::uint8_t pad;
    std::uint16_t sequence;
    std::uint32_t eventWindow;
    std::uint32_t window;
};
constexpr std::uint8_t destroyNotify = 17;
constexpr std::uint8_t sentEventBit = 0x80;

// Whether window is owner itself or a window that owner owns, directly or through others.
bool isOwnedBy(const QWidget *window, const QWidget *owner)
{
    for (; window; window = window->parentWidget())
        if (window == owner)
            return true;
    return false;
}

} // namespace

DestroyedWindowWatch::DestroyedWindowWatch(QWidget *window)
    : window_(window)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DestroyedWindowWatch::~DestroyedWindowWatch()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool DestroyedWindowWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !window_)
        return false;
    DestroyNotifyEvent event;
    std::memcpy(&event, message, sizeof event);
    if ((event.responseType & ~sentEventBit) != destroyNotify || event.window == 0)
        return false;
    QWidget *window = QWidget::find(static_cast<WId>(event.window));
    if (!window || !window->isWindow() || !isOwnedBy(window, window_))
        return false;
    // Closed from the loop, like a close by the window manager, so that a handler inside a
    // message pump sees the window gone at its next step.
    QMetaObject::invokeMethod(
        window,
        [window] {
            if (window->isVisible())
                window->close();
        },
        Qt::QueuedConnection);
    return false;
}

} // namespace kit
