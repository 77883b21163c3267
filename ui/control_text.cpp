/*
 * Reads and writes text, check state and text colour on any control by finding which Qt widget
 * class stands behind it with qobject_cast. A number field is marked by a dynamic property set in
 * MarkNumberField, and GetControlText checks that property to convert full-width digits.
 * Multi-line edits hold LF line ends internally, while the text exchanged here uses CR LF.
 */
#include "ui/control_text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

#include "ui/log_font.h"
#include "ui/qt_text.h"

namespace ui {
namespace {

// Dynamic property name set by MarkNumberField and read back by GetControlText.
constexpr const char* kNumberFieldProperty = "orvandelNumberField";

// Full-width digits (U+FF10 to U+FF19) as the ASCII digits they are.
std::wstring AsciiDigits(std::wstring text) {
    for (wchar_t& c : text) {
        // For example, U+FF17 becomes L'0' + 7, which is '7'.
        if (c >= L'\uFF10' && c <= L'\uFF19') c = static_cast<wchar_t>(L'0' + (c - L'\uFF10'));
    }
    return text;
}

}  // namespace

void MarkNumberField(QWidget* edit) {
    edit->setProperty(kNumberFieldProperty, true);
}

// The checks run from the most specific class down. A top-level window answers with its title. A
// null or unknown control gives an empty string.
std::wstring GetControlText(const QWidget* control) {
    if (auto* label = qobject_cast<const QLabel*>(control)) return ToWide(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return ToWide(button->text());
    }
    if (auto* line = qobject_cast<const QLineEdit*>(control)) {
        std::wstring text = ToWide(line->text());
        // Only edits marked by MarkNumberField get their digits converted; other single-line edits
        // return their text unchanged.
        return line->property(kNumberFieldProperty).toBool() ? AsciiDigits(std::move(text)) : text;
    }
    if (auto* multi = qobject_cast<const QPlainTextEdit*>(control)) {
        QString text = multi->toPlainText();
        // For example, the text "a" LF "b" is returned as "a" CR LF "b".
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        return ToWide(text);
    }
    if (auto* combo = qobject_cast<const QComboBox*>(control)) return ToWide(combo->currentText());
    if (auto* group = qobject_cast<const QGroupBox*>(control)) return ToWide(group->title());
    if (control != nullptr && control->isWindow()) return ToWide(control->windowTitle());
    return {};
}

void SetControlText(QWidget* control, std::wstring_view text) {
    const QString q = ToQString(text);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(q);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(q);
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(q);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(control)) {
        QString plain = q;
        // This is the reverse of GetControlText's conversion, so the text a dialog reads back
        // matches what it wrote.
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        multi->setPlainText(plain);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(q);
    } else if (control != nullptr && control->isWindow()) {
        control->setWindowTitle(q);
    }
}

// A button that cannot be checked, a non-button and null all read as 0.
int GetButtonCheck(const QWidget* control) {
    auto* button = qobject_cast<const QAbstractButton*>(control);
    return button != nullptr && button->isCheckable() && button->isChecked() ? 1 : 0;
}

void SetButtonCheck(QWidget* control, int checked) {
    auto* button = qobject_cast<QAbstractButton*>(control);
    // Any nonzero value checks the button. Non-checkable or non-button controls are left as they
    // are.
    if (button == nullptr || !button->isCheckable()) return;
    button->setChecked(checked != 0);
}

void SetControlTextColor(QWidget* control, COLORREF color) {
    if (control == nullptr) return;
    const QColor c = ColorFromColorRef(color);
    QPalette palette = control->palette();
    // All three roles are set in every colour group, so labels (WindowText), edits (Text) and
    // buttons (ButtonText) all take the colour, enabled or not.
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        palette.setColor(QPalette::All, role, c);
    }
    control->setPalette(palette);
}

}  // namespace ui
