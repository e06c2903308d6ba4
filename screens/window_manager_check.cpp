/*
 * Asks the X server, through the connection Qt already holds, how the window manager stacks and
 * frames the program's windows, and turns the answers into lines of text that name faults. The
 * readers all go from the connection to the root window or a given window, fetch a property by
 * name and get back plain 32-bit values. Off the xcb platform there is no connection and they
 * answer with false, an empty result or none. The fault check repeats these reads while it runs
 * the event loop, until the answer has stayed good for a moment or time is up. Nothing is cached,
 * so each look sees the manager's present state.
 */
#include "screens/window_manager_check.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace plox::screens {

namespace {

// Null on a platform other than xcb, so callers test it before they use it. The connection stays
// Qt's own and must not be closed here.
xcb_connection_t* Connection() {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// The root of the first screen in the server's setup; `c` must not be null.
xcb_window_t Root(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  // The 0 (only_if_exists) makes the server create an unknown name, so XCB_ATOM_NONE comes back
  // only when the request fails. Replies of xcb are malloc'ed, hence std::free as the deleter.
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                         &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of a property of `window` (windows or cardinals); empty when it is not set.
std::vector<std::uint32_t> Values32(xcb_connection_t* c, xcb_window_t window, const char* property) {
  const xcb_atom_t atom = Atom(c, property);
  if (atom == XCB_ATOM_NONE) return {};
  // The limit of 4096 counts 32-bit units, not bytes; anything beyond it would be cut off.
  const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr),
                                                                         &std::free);
  // A property that is not set comes back as a reply with format 0, not as a null reply, so this
  // test catches it too.
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes: 16 bytes make 4 values.
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  return std::vector<std::uint32_t>(values, values + count);
}

// The shown top-level windows of the program other than `shown` and the windows it owns, with
// their X windows.
std::vector<std::pair<QWidget*, std::uint32_t>> OtherShownWindows(QWidget* shown) {
  std::vector<std::pair<QWidget*, std::uint32_t>> windows;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == shown || !w->isVisible() || w->windowHandle() == nullptr) continue;
    const Qt::WindowType type = w->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) continue;
    bool owned = false;
    // Climbs the chain of parents, so a dialog opened from a dialog of `shown` counts as owned
    // too. Such windows may rightly stand above `shown`.
    for (QWidget* up = w->parentWidget(); up != nullptr && !owned; up = up->parentWidget()) owned = up == shown;
    if (!owned) windows.emplace_back(w, static_cast<std::uint32_t>(w->windowHandle()->winId()));
  }
  return windows;
}

QString Named(const QWidget* w) {
  const QString title = w->windowTitle();
  return title.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : QStringLiteral("\"%1\"").arg(title);
}

QString RectText(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

}  // namespace

bool UnderWindowManager() {
  xcb_connection_t* c = Connection();
  return c != nullptr && !Values32(c, Root(c), "_NET_SUPPORTING_WM_CHECK").empty();
}

std::vector<std::uint32_t> StackingOrder() {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return {};
  return Values32(c, Root(c), "_NET_CLIENT_LIST_STACKING");
}

QRect FreeArea() {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return {};
  const xcb_window_t root = Root(c);
  const std::vector<std::uint32_t> area = Values32(c, root, "_NET_WORKAREA");
  const std::vector<std::uint32_t> desktop = Values32(c, root, "_NET_CURRENT_DESKTOP");
  // The work area holds four values for each desktop: desktop 1 starts at index 4 and needs at
  // least 8 values. Without a current desktop the first one is taken.
  const size_t at = 4 * (desktop.empty() ? 0 : desktop[0]);
  if (area.size() < at + 4) return {};
  return QRect(static_cast<int>(area[at]), static_cast<int>(area[at + 1]), static_cast<int>(area[at + 2]),
               static_cast<int>(area[at + 3]));
}

std::optional<QRect> FrameOf(std::uint32_t window) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return std::nullopt;
  const std::vector<std::uint32_t> extents = Values32(c, window, "_NET_FRAME_EXTENTS");
  if (extents.size() < 4) return std::nullopt;
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
  // The window's own corner is translated to root coordinates, because the x and y of its geometry
  // are relative to its parent, which can be the manager's frame.
  std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, Root(c), 0, 0), nullptr), &std::free);
  if (!geometry || !origin) return std::nullopt;
  // _NET_FRAME_EXTENTS: left, right, top, bottom.
  return QRect(origin->dst_x - static_cast<int>(extents[0]), origin->dst_y - static_cast<int>(extents[2]),
               geometry->width + static_cast<int>(extents[0] + extents[1]),
               geometry->height + static_cast<int>(extents[2] + extents[3]));
}

std::vector<std::string> StackingAndFrameFaults(QWidget* shown) {
  std::vector<std::string> faults;
  if (shown == nullptr || shown->windowHandle() == nullptr) return {"no window"};
  const auto window = static_cast<std::uint32_t>(shown->windowHandle()->winId());
  // The faults as the manager shows the windows now.
  const auto look = [&] {
    std::vector<std::string> now;
    const std::vector<std::uint32_t> stacking = StackingOrder();
    const auto at = std::find(stacking.begin(), stacking.end(), window);
    // Without a place in the list there is nothing to compare with, so the other checks are left
    // out for this look.
    if (at == stacking.end()) {
      now.push_back("the window manager does not list the window");
      return now;
    }
    for (const auto& [other, id] : OtherShownWindows(shown)) {
      // The list runs from bottom to top, so whatever comes after `at` lies above: in {A, shown,
      // B} only B is reported.
      if (std::find(at + 1, stacking.end(), id) != stacking.end())
        now.push_back(("it lies under " + Named(other)).toStdString());
    }
    const std::optional<QRect> frame = FrameOf(window);
    const QRect area = FreeArea();
    if (!frame) {
      now.push_back("the window manager has not framed it");
    } else if (!area.contains(*frame)) {
      now.push_back(("its frame " + RectText(*frame) + " is not wholly on the free area " + RectText(area)).toStdString());
    }
    return now;
  };
  // Until the manager has placed and raised it, and it has stayed so a moment.
  QElapsedTimer clock;
  clock.start();
  QElapsedTimer good;
  bool holding = false;
  for (;;) {
    QApplication::processEvents();
    faults = look();
    if (faults.empty()) {
      // The clock of the good spell starts only at its first clean look; a fault in between ends
      // the spell and the 100 ms begin anew.
      if (!holding) good.start();
      holding = true;
      if (good.elapsed() >= 100) return {};
    } else {
      holding = false;
    }
    // When time is up the latest look decides, even if it is clean but has not yet lasted 100 ms.
    if (clock.elapsed() > 5000) return faults;
    QTest::qWait(20);
  }
}

bool SaveScreen(const std::string& file) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return false;
  // Window 0 stands for the whole screen, so other windows and the manager's frames are in the
  // picture too.
  const QPixmap picture = screen->grabWindow(0);
  return !picture.isNull() && picture.save(QString::fromStdString(file), "PNG");
}

}  // namespace plox::screens
