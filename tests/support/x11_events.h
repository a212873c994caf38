// Hands the native event filters an X11 event, as the xcb platform delivers it, so that a test on
// any platform can act as another X client would.
#pragma once

#include <QAbstractEventDispatcher>

#include <array>
#include <cstdint>
#include <cstring>

namespace testX11 {

constexpr std::uint8_t destroyNotify = 17;
constexpr std::uint8_t unmapNotify = 18;

// An event of the given type about the given window, laid out as xcb has it: type, pad,
// sequence, event window, window.
inline void deliverEvent(std::uint8_t type, std::uint32_t window)
{
    std::array<std::uint8_t, 32> event{};
    event[0] = type;
    std::memcpy(&event[4], &window, sizeof window);
    std::memcpy(&event[8], &window, sizeof window);
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent(
        "xcb_generic_event_t", event.data(), &result);
}

} // namespace testX11
