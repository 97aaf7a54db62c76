#pragma once
#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace TestSupport {

// A letter typed into the window with the keyboard focus as the window
// system delivers it: in an X session through the X server, elsewhere
// through Qt's queue of window-system events. False when no window has the
// focus or no key gives the letter.
inline bool TypeIntoFocusWindow(char letter)
{
    QWindow* window = QGuiApplication::focusWindow();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;  // none offscreen
    if (!window || !c)
        return window ? QTest::keyClick(window, letter), true : false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int first = setup->min_keycode, keys = setup->max_keycode - first + 1;
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, keys), nullptr), &std::free);
    const xcb_keysym_t* syms = map ? xcb_get_keyboard_mapping_keysyms(map.get()) : nullptr;
    const xcb_keysym_t* end = syms + (map ? xcb_get_keyboard_mapping_keysyms_length(map.get()) : 0);
    const xcb_keysym_t* sym = std::find(syms, end, xcb_keysym_t(letter));
    if (sym == end)
        return false;
    xcb_key_press_event_t e{};
    e.detail = xcb_keycode_t(first + (sym - syms) / map->keysyms_per_keycode);
    e.event = xcb_window_t(window->winId());
    e.same_screen = 1;
    for (const uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
        e.response_type = type;
        xcb_send_event(c, 0, e.event, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&e));
    }
    xcb_flush(c);
    return true;
}

}  // namespace TestSupport
