#include "ui/window_placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace ui {
namespace {

// Between two windows placed side by side or one below the other.
constexpr int kGap = 8;
// More than any window manager's borders and title bar add to a window.
constexpr int kLargestFrame = 120;

std::optional<QRect>& WorkAreaAnswer() {
    static std::optional<QRect> area;
    return area;
}

QRect WorkAreaOf(const QScreen* screen) {
    if (WorkAreaAnswer()) return *WorkAreaAnswer();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// What the frame adds to the client size, where the window manager has drawn it; nothing while
// the toolkit still knows the frame of an earlier size (a window being resized), which can be
// far larger or smaller than the window now.
QSize DrawnFrame(const QWidget& window) {
    const QSize extra = window.frameGeometry().size() - window.size();
    const bool plausible = extra.width() >= 0 && extra.width() <= kLargestFrame &&
                           extra.height() >= 0 && extra.height() <= kLargestFrame;
    return plausible ? extra : QSize(0, 0);
}

// What the frame adds to the client size of `window` (null: a window not made yet): see
// ClientRoom.
QSize FrameExtra(const QWidget* window) {
    if (window != nullptr) {
        const QSize drawn = DrawnFrame(*window);
        if (drawn != QSize(0, 0)) return drawn;
    }
    const QStyle* style = window != nullptr ? window->style() : QApplication::style();
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const int border = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, window);
    QSize extra(2 * border, title + border);
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible()) extra = extra.expandedTo(DrawnFrame(*other));
    }
    return extra;
}

// The frame's size: known once the window manager has framed the window; before that estimated.
QSize FrameSize(const QWidget& window) {
    return window.size() + FrameExtra(&window);
}

QPoint KeptOnWorkArea(const QWidget& window, QPoint at) {
    const QRect area = WorkArea(window);
    const QSize frame = FrameSize(window);
    const int x = std::max(area.left(), std::min(at.x(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(at.y(), area.bottom() + 1 - frame.height()));
    return {x, y};
}

}  // namespace

QRect WorkArea(const QWidget& window) {
    return WorkAreaOf(window.screen());
}

QSize ClientRoom(const QWidget& window) {
    return (WorkArea(window).size() - FrameExtra(&window)).expandedTo(QSize(1, 1));
}

QSize ClientRoomForNewWindow() {
    return (WorkAreaOf(nullptr).size() - FrameExtra(nullptr)).expandedTo(QSize(1, 1));
}

void SetWorkAreaAnswer(std::optional<QRect> area) {
    WorkAreaAnswer() = area;
}

QPoint BesideOwner(const QWidget& window, const QWidget& owner) {
    const QRect beside = owner.frameGeometry();
    const QRect area = WorkArea(window);
    const int width = FrameSize(window).width();
    int x = beside.right() + 1 + kGap;
    if (x + width > area.right() + 1 && beside.left() - kGap - width >= area.left())
        x = beside.left() - kGap - width;
    return KeptOnWorkArea(window, {x, beside.top()});
}

QPoint StackedBelow(const QWidget& window, QPoint origin, int steps) {
    const int step = FrameSize(window).height() + kGap;
    return KeptOnWorkArea(window, origin + QPoint(0, steps * step));
}

QPoint CentredOnScreen(const QWidget& window) {
    const QRect area = WorkArea(window);
    const QSize frame = FrameSize(window);
    return {area.center().x() - frame.width() / 2, area.center().y() - frame.height() / 2};
}

}  // namespace ui
