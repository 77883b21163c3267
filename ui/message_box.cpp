/*
 * Shows message boxes, unless an answer hook set through SetMessageBoxAnswer is active. Then both
 * modal functions return the hook's answer and show nothing. Non-blocking boxes carry their
 * caption in a widget property. Showing one first closes those with the same caption in the
 * process and posts a quit to foreign windows with that title, then creates and shows the box
 * modelessly.
 */
#include "ui/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "platform/text_case.h"
#include "ui/answer_hook.h"
#include "ui/message_box_window.h"
#include "ui/qt_text.h"
#include "ui/screenshot.h"
#include "ui/toolkit_translations.h"
#include "ui/window_registration.h"

namespace ui {
namespace {

AnswerHook<MessageBoxRequest, int>& Hook() {
    static AnswerHook<MessageBoxRequest, int> hook;
    return hook;
}

}  // namespace

int MessageBox(HWND owner, std::wstring_view text, std::wstring_view caption, UINT type) {
    if (Hook().Active()) {
        return Hook().Answer({owner, std::wstring(text), std::wstring(caption), type});
    }
    MessageBoxWindow box(text, caption, type, false);
    // -1 means the window could not be created and yields 0. Every other outcome is IDOK, whatever
    // buttons `type` asks for.
    return box.DoModal(owner) == -1 ? 0 : IDOK;
}

int MessageBoxWithoutWindowServices(std::wstring_view text, std::wstring_view caption) {
    if (Hook().Active()) {
        return Hook().Answer({0, std::wstring(text), std::wstring(caption), MB_ICONERROR});
    }
    InstallToolkitTranslations();
    QString shown = ToQString(text);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QMessageBox box(QMessageBox::Critical, ToQString(caption), shown, QMessageBox::Ok);
    // The timer is tied to the box, so the picture is taken on the first turn of exec's own loop.
    QTimer::singleShot(
        0, &box, [&box] { SaveAutomaticScreenshot(box, "ui_MessageBoxWithoutWindowServices"); });
    box.exec();
    return IDOK;
}

int CloseNonBlockingMessageBoxes(std::wstring_view caption) {
    int closed = 0;
    // Found by a property rather than by class, so boxes of another copy of this library in the
    // process (a plug-in) are found as well.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const QVariant boxCaption = widget->property("orvandelNonBlockingBox");
        // Captions compare without regard to case; widgets without the property are skipped.
        if (!boxCaption.isValid() ||
            !platform::EqualsNoCase(ToWide(boxCaption.toString()), caption)) {
            continue;
        }
        // Only widgets that are a Dialog are counted. SendMessage runs their WindowProc at once.
        if (auto* dialog = dynamic_cast<Dialog*>(widget); dialog != nullptr) {
            dialog->SendMessage(WM_CLOSE);
            ++closed;
        }
    }
    return closed;
}

HWND ShowMessageBoxNonBlocking(std::wstring_view text, std::wstring_view caption) {
    // The earlier boxes are closed before the new one exists, so the new box is never among them.
    CloseNonBlockingMessageBoxes(caption);
    PostQuitToForeignWindowsTitled(caption);
    auto* box = new MessageBoxWindow(text, caption, MB_OK, true);
    // On success the box owns itself: its Finish destroys the window and calls deleteLater.
    if (!box->Create(0)) {
        delete box;
        return 0;
    }
    box->ShowWindow(SW_SHOW);
    return box->GetSafeHwnd();
}

std::wstring ApplicationTitle() {
    return ToWide(QCoreApplication::applicationName());
}

void SetMessageBoxAnswer(std::function<int(const MessageBoxRequest&)> answer) {
    Hook().Set(std::move(answer));
}

}  // namespace ui
