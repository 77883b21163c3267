// What every dialog's layout keeps, whatever font the desktop draws it with: each label and
// button shows its whole text on one line, and the controls inside a group box stand clear of the
// group's frame and of its title.
#pragma once

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>
#include <string>

namespace test_support {

inline void ExpectTextsFit(const QWidget& dialog) {
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->pixmap().isNull()) continue;
        const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
        EXPECT_LE(needed, label->width()) << label->text().toStdString();
    }
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        const int needed = QFontMetrics(button->font()).horizontalAdvance(button->text()) + 12;
        EXPECT_LE(needed, button->width()) << button->text().toStdString();
    }
}

// A control stands in a group when its centre lies inside the group's frame; it must lie within
// the area the style leaves inside the frame and below the title (where a layout would put it).
inline void ExpectGroupsHoldTheirControlsClear(const QWidget& dialog) {
    for (const QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
        const QRect frame = group->geometry();
        const QRect inside = group->contentsRect().translated(frame.topLeft());
        for (const QWidget* control : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect at = control->geometry();
            if (control == group || control->isHidden() || !frame.contains(at.center())) continue;
            EXPECT_TRUE(inside.contains(at))
                << control->property("text").toString().toStdString() << " at " << at.x() << ","
                << at.y() << " " << at.width() << "x" << at.height() << " outside " << inside.x()
                << "," << inside.y() << " " << inside.width() << "x" << inside.height();
        }
    }
}

}  // namespace test_support
