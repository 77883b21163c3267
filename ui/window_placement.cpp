#include "ui/window_placement.h"

#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace ui {
namespace {

// Between two windows placed side by side or one below the other.
constexpr int kGap = 8;

QRect WorkArea(const QWidget& window) {
    const QScreen* screen = window.screen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The frame's size: known once the window manager has framed the window; before that the client
// size with the title bar and borders the style draws.
QSize FrameSize(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    if (frame.size() != window.size()) return frame.size();
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    const int border = window.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &window);
    return window.size() + QSize(2 * border, title + border);
}

QPoint KeptOnWorkArea(const QWidget& window, QPoint at) {
    const QRect area = WorkArea(window);
    const QSize frame = FrameSize(window);
    const int x = std::max(area.left(), std::min(at.x(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(at.y(), area.bottom() + 1 - frame.height()));
    return {x, y};
}

}  // namespace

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
