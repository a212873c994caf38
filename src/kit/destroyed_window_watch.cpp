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
    if (eventType != "xcb_generic_event_t" || !window_ || !window_->internalWinId())
        return false;
    DestroyNotifyEvent event;
    std::memcpy(&event, message, sizeof event);
    if ((event.responseType & ~sentEventBit) != destroyNotify
        || event.window != static_cast<std::uint32_t>(window_->internalWinId()))
        return false;
    // Closed from the loop, like a close by the window manager, so that a handler inside a
    // message pump sees the window gone at its next step.
    QWidget *window = window_.data();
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
