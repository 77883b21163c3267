#include "ui/message_box_window.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <array>

#include "ui/log_font.h"
#include "ui/qt_text.h"
#include "ui/window_placement.h"

namespace ui {
namespace {

constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 480;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kTextId = 0xFFFF;
// The box's height besides its text: margins and the OK button's row.
constexpr int kHeightBesideText = kMargin + kMargin + kButtonHeight + kMargin / 2 + 4;
// The least text a box shows where the screen is very small.
constexpr int kLeastTextHeight = 60;

// The template of one box, laid out for its text; lives for the constructor's full expression.
// A text taller than the screen's work area leaves room for scrolls in a read-only field, so
// that the box fits the work area and its OK button is always on the screen.
class BoxLayout {
  public:
    BoxLayout(std::wstring_view text, std::wstring_view caption, bool icon) {
        QString shown = ToQString(text);
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text_ = ToWide(shown);
        const QFontMetrics metrics(DefaultDialogFont());
        const QRect bounds =
            metrics.boundingRect(QRect(0, 0, kMaxTextWidth, 100000), Qt::TextWordWrap, shown);
        const int textX = kMargin + (icon ? kIconSize + kMargin : 0);
        int textWidth = bounds.width() + 4;
        int textHeight = std::max(bounds.height() + 2, icon ? kIconSize : 0);
        const int room =
            std::max(ClientRoomForNewWindow().height() - kHeightBesideText, kLeastTextHeight);
        ControlSpec field{kTextId, ControlKind::Static, text_, textX, kMargin, 0, 0};
        if (textHeight > room) {
            textHeight = room;
            // The field's frame, margins and scroll bar beside the text.
            textWidth += QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
            field.kind = ControlKind::Edit;
            field.style = style::MultiLine | style::ReadOnly | style::VScroll;
        }
        field.width = textWidth;
        field.height = textHeight;
        const int width = std::max(textX + textWidth + kMargin, kButtonWidth + 2 * kMargin + 80);
        const int height = textHeight + kHeightBesideText;
        controls_[0] = field;
        controls_[1] = {IDOK,
                        ControlKind::PushButton,
                        L"OK",
                        (width - kButtonWidth) / 2,
                        height - kButtonHeight - kMargin / 2 - 4,
                        kButtonWidth,
                        kButtonHeight};
        template_ = DialogTemplate{caption, width, height, 0, controls_};
    }

    const DialogTemplate& Template() const { return template_; }

  private:
    std::wstring text_;
    std::array<ControlSpec, 2> controls_;
    DialogTemplate template_;
};

QStyle::StandardPixmap IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONERROR:
            return QStyle::SP_MessageBoxCritical;
        case MB_ICONWARNING:
            return QStyle::SP_MessageBoxWarning;
        default:
            return QStyle::SP_MessageBoxInformation;
    }
}

// Brings the box back in front whenever another window of its program becomes active or is
// clicked (a click on the main window, a dialog opened), after the window manager has raised
// that window.
class InFrontOfTheProgram : public QObject {
  public:
    explicit InFrontOfTheProgram(QWidget* box) : QObject(box), box_(box) {
        QApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType() || !box_->isVisible()) return false;
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        const bool activated = event->type() == QEvent::WindowActivate && window == watched;
        if ((activated || event->type() == QEvent::MouseButtonPress) && window != box_) {
            QTimer::singleShot(0, box_, [box = box_] {
                box->raise();
                // The X connection is not flushed after a raise from a timer: the request
                // waited for the next event of the program while the other window stayed above.
                QGuiApplication::sync();
            });
        }
        return false;
    }

  private:
    QWidget* box_;
};

}  // namespace

MessageBoxWindow::MessageBoxWindow(std::wstring_view text, std::wstring_view caption, UINT type,
                                   bool nonBlocking)
    : Dialog(BoxLayout(text, caption, (type & MB_ICONMASK) != 0).Template()),
      text_(text),
      nonBlocking_(nonBlocking) {
    if ((type & MB_ICONMASK) != 0) AddIcon(type);
    if (auto* field = Item<QPlainTextEdit>(kTextId)) {
        // The long text reads as the box's own, on its background.
        SetDlgItemText(kTextId, text_);
        field->setFrameShape(QFrame::NoFrame);
        QPalette colours = field->palette();
        colours.setColor(QPalette::Base, colours.color(QPalette::Window));
        field->setPalette(colours);
    }
    if (!nonBlocking_) return;
    setProperty("orvandelNonBlockingBox", windowTitle());
    new InFrontOfTheProgram(this);
}

void MessageBoxWindow::AddIcon(UINT type) {
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(IconOf(type)).pixmap(kIconSize, kIconSize));
    icon->setGeometry(kMargin, kMargin, kIconSize, kIconSize);
}

void MessageBoxWindow::Finish() {
    if (finished_) return;
    finished_ = true;
    if (!nonBlocking_) {
        EndDialog(IDOK);
        return;
    }
    DestroyWindow();
    deleteLater();
}

LRESULT MessageBoxWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_QUIT || message == WM_CLOSE) {
        Finish();
        return 0;
    }
    return Dialog::WindowProc(message, wParam, lParam);
}

}  // namespace ui
