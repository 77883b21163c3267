/*
 * Builds the Qt widgets for a dialog's table of control specs. CreateControls walks the table in
 * order and asks CreateWidget for each entry. CreateWidget picks a Qt widget by kind, handing
 * buttons to CreateButton and edits to CreateEdit. CreateControls then places, tags, hides or
 * disables each widget and collects consecutive radio buttons into shared button groups.
 */
#include "ui/control_factory.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/combo_box.h"
#include "ui/control_text.h"
#include "ui/list_box.h"
#include "ui/list_view.h"
#include "ui/progress_bar.h"
#include "ui/qt_text.h"

namespace ui {
namespace {

// Check boxes and radio buttons get their own Qt classes; every other kind that reaches here (push
// and toggle buttons) becomes a QPushButton.
QWidget* CreateButton(const ControlSpec& spec, QWidget* parent) {
    QAbstractButton* button = nullptr;
    if (spec.kind == ControlKind::CheckBox) {
        button = new QCheckBox(parent);
    } else if (spec.kind == ControlKind::RadioButton) {
        button = new QRadioButton(parent);
    } else {
        auto* push = new QPushButton(parent);
        // Enter is the dialog manager's business (Dialog::PreTranslateMessage), not the button's.
        push->setAutoDefault(false);
        // Only a toggle button is checkable, so GetButtonCheck reads 0 for a plain push button.
        push->setCheckable(spec.kind == ControlKind::ToggleButton);
        button = push;
    }
    button->setText(ToQString(spec.text));
    return button;
}

QWidget* CreateEdit(const ControlSpec& spec, QWidget* parent) {
    // A single-line edit takes the spec text at once; only single-line edits can be number fields.
    const bool readOnly = (spec.style & style::ReadOnly) != 0;
    if ((spec.style & style::MultiLine) == 0) {
        auto* edit = new QLineEdit(ToQString(spec.text), parent);
        edit->setReadOnly(readOnly);
        if ((spec.style & style::Number) != 0) MarkNumberField(edit);
        return edit;
    }
    // A multi-line edit scrolls vertically only with style::VScroll and never horizontally,
    // because it wraps at its width.
    auto* edit = new QPlainTextEdit(parent);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setTabChangesFocus(true);
    edit->setReadOnly(readOnly);
    edit->setVerticalScrollBarPolicy((spec.style & style::VScroll) != 0 ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return edit;
}

// Parents every widget to the given parent, so the parent owns it.
QWidget* CreateWidget(const ControlSpec& spec, QWidget* parent) {
    switch (spec.kind) {
        case ControlKind::Static: {
            auto* label = new QLabel(ToQString(spec.text), parent);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case ControlKind::GroupBox:
            return new QGroupBox(ToQString(spec.text), parent);
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
        case ControlKind::ToggleButton:
        case ControlKind::RadioButton:
            return CreateButton(spec, parent);
        case ControlKind::Edit:
            return CreateEdit(spec, parent);
        case ControlKind::ListView:
            return new ListView(parent);
        case ControlKind::ListBox:
        case ControlKind::CheckListBox:
            return new ListBox(parent, spec.kind == ControlKind::CheckListBox,
                               (spec.style & style::Sorted) != 0);
        case ControlKind::ComboBox:
            return new ComboBox(parent);
        case ControlKind::ProgressBar:
            return new ProgressBar(parent);
    }
    // Reached only by a kind value outside the listed cases, which gets a plain empty widget.
    return new QWidget(parent);
}

}  // namespace

std::vector<CreatedControl> CreateControls(std::span<const ControlSpec> specs, QWidget* parent) {
    std::vector<CreatedControl> created;
    created.reserve(specs.size());
    // The group that following radio buttons join; null means the next radio button opens a new
    // one.
    QButtonGroup* radioGroup = nullptr;
    for (const ControlSpec& spec : specs) {
        QWidget* widget = CreateWidget(spec, parent);
        widget->setGeometry(spec.x, spec.y, spec.width, spec.height);
        // The spec id is stored on the widget as the "ctrlId" property.
        widget->setProperty("ctrlId", spec.id);
        if ((spec.style & style::Hidden) != 0) widget->setVisible(false);
        if ((spec.style & style::Disabled) != 0) widget->setEnabled(false);
        // Any non-radio control closes the current group. For example, the table Static, Radio,
        // Radio, Radio(Group), Radio gives two groups of two.
        if (spec.kind != ControlKind::RadioButton) {
            radioGroup = nullptr;
        } else {
            if (radioGroup == nullptr || (spec.style & style::Group) != 0) {
                radioGroup = new QButtonGroup(parent);
            }
            // CreateButton built a QRadioButton for this kind, so the cast holds. Each button's id
            // in its group is its position there, 0, 1, and so on.
            auto* radio = static_cast<QRadioButton*>(widget);
            radioGroup->addButton(radio, static_cast<int>(radioGroup->buttons().size()));
        }
        created.push_back({spec.id, widget});
    }
    return created;
}

}  // namespace ui
