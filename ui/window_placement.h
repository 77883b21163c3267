// Where a window opens when nothing saved says where, so that windows one program or several
// open one after another do not cover each other: beside the window that owns it, or a step below
// the spot another window of its kind takes. Positions are those of the frame's top-left corner,
// kept on the work area of the screen the window is on.
#pragma once

#include <QPoint>
#include <QWidget>

namespace ui {

// Right of `owner`'s frame, or left of it where the screen has no room on the right; the tops
// level.
QPoint BesideOwner(const QWidget& window, const QWidget& owner);

// `steps` frame heights of `window` (and a gap each) below `origin`.
QPoint StackedBelow(const QWidget& window, QPoint origin, int steps);

// Where a window without a saved position opens: centred on the work area.
QPoint CentredOnScreen(const QWidget& window);

}  // namespace ui
