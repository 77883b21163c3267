// Dialog: a window opens within the work area of its screen (the screen less its panels), also
// where the screen is small or scaled up.
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "ui/dialog.h"
#include "ui/window_placement.h"

namespace ui {

void Dialog::FitWorkArea() {
    const QSize room = ClientRoom(*this);
    if (width() <= room.width() && height() <= room.height()) return;
    if (resizable_) {
        resize(size().boundedTo(room));
    } else {
        ScrollClient();
    }
}

void Dialog::ScrollClient() {
    const QSize client = size();
    scrolled_ = new QScrollArea(this);
    scrolled_->setFrameShape(QFrame::NoFrame);
    scrolled_->setBackgroundRole(QPalette::Window);
    auto* content = new QWidget;
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control == scrolled_) continue;
        const bool hidden = control->isHidden();
        control->setParent(content);  // keeps its place in the client area and its tab order
        control->setVisible(!hidden);
    }
    scrolled_->setWidget(content);
    scrolled_->show();
    // The control that takes the focus (Tab) scrolls into view.
    connect(qApp, &QApplication::focusChanged, scrolled_, [this, content](QWidget*, QWidget* now) {
        if (now != nullptr && content->isAncestorOf(now)) scrolled_->ensureWidgetVisible(now);
    });
    SetClientSize(client.width(), client.height());
}

void Dialog::SetScrolledClientSize(int width, int height) {
    QWidget* content = scrolled_->widget();
    const QSize client(width, height);
    if (resizable_) {
        // The controls follow the window's size (OnSize): nothing to scroll.
        content->setMinimumSize(0, 0);
        content->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        scrolled_->setWidgetResizable(true);
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(client.boundedTo(ClientRoom(*this)));
        return;
    }
    scrolled_->setWidgetResizable(false);
    content->setFixedSize(client);
    // A scroll bar for one direction takes room from the other: the window widens (or grows) by
    // the bar where the room allows.
    const QSize room = ClientRoom(*this);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QSize shown = client.boundedTo(room);
    if (client.height() > room.height())
        shown.setWidth(std::min(client.width() + bar, room.width()));
    if (client.width() > room.width())
        shown.setHeight(std::min(client.height() + bar, room.height()));
    setFixedSize(shown);
}

}  // namespace ui
