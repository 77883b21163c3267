// Where a window opens when nothing saved says where, so that windows one program or several
// open one after another do not cover each other: beside the window that owns it, or a step below
// the spot another window of its kind takes. Positions are those of the frame's top-left corner,
// kept on the work area of the screen the window is on (the screen less its panels), and no
// window opens larger than that work area leaves room for.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <optional>

namespace ui {

// The work area of the screen the window is on (of the primary screen for a window not yet
// placed on one).
QRect WorkArea(const QWidget& window);

// The largest client size whose frame fits the work area: the frame as the window manager drew
// it once it has framed the window, before that the larger of the frames it drew around the
// program's other windows and the title bar and borders the style draws.
QSize ClientRoom(const QWidget& window);
// The same for a window not made yet: on the primary screen, in the application's style.
QSize ClientRoomForNewWindow();

// Tests: the work area every window is fitted to (nullopt: the screen's).
void SetWorkAreaAnswer(std::optional<QRect> area);

// Right of `owner`'s frame, or left of it where the screen has no room on the right; the tops
// level.
QPoint BesideOwner(const QWidget& window, const QWidget& owner);

// `steps` frame heights of `window` (and a gap each) below `origin`.
QPoint StackedBelow(const QWidget& window, QPoint origin, int steps);

// Where a window without a saved position opens: centred on the work area.
QPoint CentredOnScreen(const QWidget& window);

}  // namespace ui
