// Dialog: a window opens within the work area of its screen (the screen less its panels), also
// where the screen is small or scaled up.
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include "ui/dialog.h"
#include "ui/window_placement.h"

namespace ui {

void Dialog::FitWorkArea() {
    const QSize room = ClientRoom(*this);
    if (width() <= room.width() && height() <= room.height()) return;
    if (resizable_) {
        resize(size().boundedTo(room));
    } else {
        ScrollClient(room);
    }
}

void Dialog::ScrollClient(QSize room) {
    const QSize client = size();
    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setBackgroundRole(QPalette::Window);
    auto* content = new QWidget;
    content->setFixedSize(client);
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control == area) continue;
        const bool hidden = control->isHidden();
        control->setParent(content);  // keeps its place in the client area and its tab order
        control->setVisible(!hidden);
    }
    area->setWidget(content);
    // A scroll bar for one direction takes room from the other: the client widens (or grows)
    // by the bar where the room allows.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QSize shown = client.boundedTo(room);
    if (client.height() > room.height())
        shown.setWidth(std::min(client.width() + bar, room.width()));
    if (client.width() > room.width())
        shown.setHeight(std::min(client.height() + bar, room.height()));
    setFixedSize(shown);
    area->setGeometry(0, 0, shown.width(), shown.height());
    // The control that takes the focus (Tab) scrolls into view.
    connect(qApp, &QApplication::focusChanged, area, [area, content](QWidget*, QWidget* now) {
        if (now != nullptr && content->isAncestorOf(now)) area->ensureWidgetVisible(now);
    });
}

}  // namespace ui
