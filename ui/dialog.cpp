/*
 * Runs a QDialog with Windows dialog semantics. The constructor builds controls from a template
 * and ConnectControl turns their clicks and notifications into WM_COMMAND and WM_NOTIFY calls to
 * WindowProc. There, Dispatch calls every matching entry of handlers_ and falls back to OnOK or
 * OnCancel. DoModal or Create obtains a platform handle through CreateHandle and records it as a
 * property, so FromHandle can find the dialog, then calls OnInitDialog. EndDialog or DestroyWindow
 * ends the run, and DestroyHandle sends WM_DESTROY before releasing the handle. Timers and posted
 * messages go through the platform handle, with the message pump rearmed after each timer change.
 */
#include "ui/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "ui/control_factory.h"
#include "ui/control_text.h"
#include "ui/list_box.h"
#include "ui/list_view.h"
#include "ui/log_font.h"
#include "ui/message_box.h"
#include "ui/message_pump.h"
#include "ui/qt_text.h"
#include "ui/screenshot.h"
#include "ui/toolkit_translations.h"

namespace ui {
namespace {

constexpr const char* kHandleProperty = "orvandelHwnd";

// State image 2 means checked and 1 means unchecked, packed the way list-view item states carry
// check boxes.
UINT CheckStateImage(int checked) {
    return INDEXTOSTATEIMAGEMASK(checked != 0 ? 2 : 1);
}

}  // namespace

// The style flags are read before ApplyWindowFlags and SetClientSize, which depend on them.
Dialog::Dialog(const DialogTemplate& dialogTemplate) : QDialog(nullptr) {
    InstallToolkitTranslations();
    resizable_ = (dialogTemplate.style & dialog_style::Resizable) != 0;
    minimizeBox_ = (dialogTemplate.style & dialog_style::MinimizeBox) != 0;
    setFont(DefaultDialogFont());
    setWindowTitle(ToQString(dialogTemplate.caption));
    ApplyWindowFlags();
    SetClientSize(dialogTemplate.width, dialogTemplate.height);
    installEventFilter(this);
    for (const CreatedControl& control : CreateControls(dialogTemplate.controls, this)) {
        ConnectControl(control.id, control.widget);
    }
}

Dialog::~Dialog() {
    // The derived part is gone, so OnDestroy cannot run any more; only the handle is released.
    if (hwnd_ != 0) platform::DestroyWindowHandle(hwnd_);
}

// A widget without the property reads as 0, and a zero handle was rejected above, so unregistered
// windows never match. A match that is not a Dialog yields null.
Dialog* Dialog::FromHandle(HWND hwnd) {
    if (hwnd == 0) return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->property(kHandleProperty).toUInt() == hwnd)
            return dynamic_cast<Dialog*>(widget);
    }
    return nullptr;
}

// --- running ------------------------------------------------------------------------------

int Dialog::DoModal(HWND owner) {
    // Returns -1 when a handle already exists or cannot be created.
    if (hwnd_ != 0 || !CreateHandle(owner, true)) return -1;
    modal_ = true;
    ended_ = false;
    result_ = IDCANCEL;
    OnInitDialog();
    // If OnInitDialog already called EndDialog, for example EndDialog(IDOK), the loop is skipped
    // and IDOK is returned without a modal run.
    int result = result_;
    // Modal to its owner only, as Windows dialogs are: other windows (a non-blocking message
    // box, the windows of other dialogs) stay usable.
    setWindowModality(Qt::WindowModal);
    if (!ended_) result = RunModalLoop();
    modal_ = false;
    // Runs OnDestroy through WM_DESTROY after the run ends.
    DestroyHandle();
    return result;
}

// Modeless. The handle is created invisible and the caller shows the dialog.
bool Dialog::Create(HWND owner) {
    if (hwnd_ != 0 || !CreateHandle(owner, false)) return false;
    modal_ = false;
    ended_ = false;
    OnInitDialog();
    return true;
}

int Dialog::RunModalLoop() {
    // A loop of its own rather than QDialog::exec, whose run ends whenever the window is hidden:
    // a Windows dialog hidden (the main window minimised into its notification icon) keeps its
    // modal run until EndDialog.
    QEventLoop loop;
    // Lets EndModalRun exit this loop.
    modalLoop_ = &loop;
    show();
    // EndDialog may already have run while show() delivered events.
    if (!ended_) loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    return result_;
}

void Dialog::EndModalRun() {
    // done also records the result in QDialog and hides the window.
    done(result_);
    if (modalLoop_ != nullptr) modalLoop_->exit();
}

// A modeless dialog is only hidden; its handle stays until DestroyWindow.
void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    if (modal_) {
        EndModalRun();
    } else {
        hide();
    }
}

bool Dialog::DestroyWindow() {
    if (hwnd_ == 0) return false;
    // A modal run is ended first. DoModal's own DestroyHandle afterwards returns at once because
    // the handle is already 0.
    if (modal_) {
        ended_ = true;
        EndModalRun();
    }
    DestroyHandle();
    return true;
}

bool Dialog::CreateHandle(HWND owner, bool visible) {
    hwnd_ = platform::CreateWindowHandle(this, ToWide(windowTitle()), owner, visible);
    if (hwnd_ == 0) return false;
    owner_ = owner;
    // Lets FromHandle find this dialog by its handle.
    setProperty(kHandleProperty, hwnd_);
    EnsureMessagePump();
    QWidget* ownerWidget = FromHandle(owner);
    if (ownerWidget != nullptr && ownerWidget != this) {
        winId();  // the native window exists from here on
        if (windowHandle() != nullptr && ownerWidget->windowHandle() != nullptr) {
            // Keeps the dialog tied to its owner's window, so the window system places it over the
            // owner.
            windowHandle()->setTransientParent(ownerWidget->windowHandle());
        }
    }
    return true;
}

void Dialog::DestroyHandle() {
    if (hwnd_ == 0) return;
    // WM_DESTROY goes first, so OnDestroy still sees a valid handle and controls.
    WindowProc(WM_DESTROY, 0, 0);
    platform::DestroyWindowHandle(hwnd_);
    hwnd_ = 0;
    owner_ = 0;
    setProperty(kHandleProperty, QVariant());
    hide();
}

// --- the window ---------------------------------------------------------------------------

bool Dialog::ShowWindow(int command) {
    const bool wasVisible = isVisible();
    switch (command) {
        case SW_HIDE:
            hide();
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            // Shown first, minimised last, so that a WM_SIZE handler that hides a minimised
            // window has the last word.
            if (!wasVisible) show();
            setWindowState(windowState() | Qt::WindowMinimized);
            break;
        case SW_SHOWMAXIMIZED:
            showMaximized();
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            // Clears minimised and maximised together, so restore always returns to normal size.
            setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
            show();
            if (command == SW_RESTORE) SetForegroundWindow();
            break;
        default:  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE
            show();
            break;
    }
    return wasVisible;
}

void Dialog::SetForegroundWindow() {
    raise();
    activateWindow();
}

void Dialog::SetWindowText(std::wstring_view title) {
    setWindowTitle(ToQString(title));
    // The platform handle keeps its own copy of the title.
    if (hwnd_ != 0) platform::SetWindowTextW(hwnd_, title);
}

std::wstring Dialog::GetWindowText() const {
    return ToWide(windowTitle());
}

void Dialog::SetResizable(bool resizable) {
    resizable_ = resizable;
    // Re-applies the current size so that fixed-size constraints are set or lifted.
    SetClientSize(width(), height());
}

void Dialog::SetClientSize(int width, int height) {
    if (scrolled_ != nullptr) {
        SetScrolledClientSize(width, height);
    } else if (resizable_) {
        // Lifts constraints left by an earlier setFixedSize.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(width, height);
    } else {
        setFixedSize(width, height);
    }
}

void Dialog::RemoveCloseCommand() {
    closeRemoved_ = true;
    ApplyWindowFlags();
}

void Dialog::ApplyWindowFlags() {
    const bool wasVisible = isVisible();
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (minimizeBox_) flags |= Qt::WindowMinimizeButtonHint;
    if (!closeRemoved_) flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    if (wasVisible) show();  // changing the flags hides a window
}

// --- controls -----------------------------------------------------------------------------

QWidget* Dialog::GetDlgItem(int id) const {
    // Unknown ids and IDC_STATIC (never stored) give null, which every item helper below ignores.
    const auto it = controls_.find(id);
    return it != controls_.end() ? it->second : nullptr;
}

void Dialog::SetDlgItemText(int id, std::wstring_view text) {
    SetControlText(GetDlgItem(id), text);
}

std::wstring Dialog::GetDlgItemText(int id) const {
    return GetControlText(GetDlgItem(id));
}

void Dialog::CheckDlgButton(int id, int checked) {
    SetButtonCheck(GetDlgItem(id), checked);
}

int Dialog::IsDlgButtonChecked(int id) const {
    return GetButtonCheck(GetDlgItem(id));
}

void Dialog::ShowItem(int id, bool show) {
    if (QWidget* control = GetDlgItem(id)) control->setVisible(show);
}

void Dialog::EnableItem(int id, bool enable) {
    if (QWidget* control = GetDlgItem(id)) control->setEnabled(enable);
}

void Dialog::MoveItem(int id, int x, int y, int width, int height) {
    if (QWidget* control = GetDlgItem(id)) control->setGeometry(x, y, width, height);
}

void Dialog::SetItemFont(int id, const QFont& font) {
    if (QWidget* control = GetDlgItem(id)) control->setFont(font);
}

void Dialog::SetItemTextColor(int id, COLORREF color) {
    SetControlTextColor(GetDlgItem(id), color);
}

bool Dialog::UpdateData(bool saveAndValidate) {
    bool ok = true;
    for (const Binding& binding : bindings_) {
        // Putting ExchangeData first makes every binding exchange even after a failure. With three
        // bindings where the second fails, the third still runs and the result is false.
        ok = ExchangeData(binding, GetDlgItem(binding.id), saveAndValidate) && ok;
    }
    return ok;
}

void Dialog::ConnectControl(int id, QWidget* control) {
    control->installEventFilter(this);
    // Static controls still get the event filter but get no id mapping and no signals.
    if (id == IDC_STATIC) return;
    // A later control with the same id replaces the earlier one in the lookup.
    controls_[id] = control;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        connect(button, &QAbstractButton::clicked, this,
                [this, id] { SendCommand(id, BN_CLICKED); });
    } else if (auto* view = dynamic_cast<ListView*>(control)) {
        view->SetNotify([this, id](int code, int row, int oldCheck, int newCheck) {
            Notification n{id, code, row, 0, 0};
            if (code == LVN_ITEMCHANGED) {
                n.oldState = CheckStateImage(oldCheck);
                n.newState = CheckStateImage(newCheck);
            }
            SendNotify(n);
        });
    } else if (auto* list = dynamic_cast<ListBox*>(control)) {
        // A list box's code is passed on as the command's notification code.
        list->SetNotify([this, id](int code, int) { SendCommand(id, code); });
    }
}

// --- messages and timers ------------------------------------------------------------------

UINT_PTR Dialog::SetTimer(UINT_PTR id, UINT elapseMs) {
    // A dialog without a handle cannot hold timers and returns 0.
    if (hwnd_ == 0) return 0;
    const UINT_PTR result = platform::SetTimer(hwnd_, id, elapseMs);
    RearmMessagePump();
    return result;
}

bool Dialog::KillTimer(UINT_PTR id) {
    if (hwnd_ == 0) return false;
    const bool killed = platform::KillTimer(hwnd_, id) != 0;
    RearmMessagePump();
    return killed;
}

LRESULT Dialog::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Synchronous and independent of the handle. PostMessage, by contrast, needs a handle.
    return WindowProc(message, wParam, lParam);
}

bool Dialog::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return hwnd_ != 0 && platform::PostMessageW(hwnd_, message, wParam, lParam) != 0;
}

int Dialog::MessageBox(std::wstring_view text, std::optional<std::wstring_view> caption,
                       UINT type) {
    // With no caption given, the application title is used.
    const std::wstring title = caption ? std::wstring(*caption) : ApplicationTitle();
    return ui::MessageBox(hwnd_, text, title, type);
}

LRESULT Dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // The code is cast to short so that negative notification codes keep their sign.
            DispatchCommand(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
            return 0;
        case WM_NOTIFY:
            // lParam points to a Notification that lives only during this call, as SendNotify
            // passes it.
            if (lParam != 0) Dispatch(*reinterpret_cast<const Notification*>(lParam));
            return 0;
        case WM_TIMER:
            OnTimer(wParam);
            return 0;
        case WM_SIZE:
            OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
                   HIWORD(static_cast<std::uintptr_t>(lParam)));
            return 0;
        case WM_SYSCOMMAND:
            OnSysCommand(wParam, lParam);
            return 0;
        case WM_CLOSE:
            // A dialog's close is its Cancel command.
            DispatchCommand(IDCANCEL, BN_CLICKED);
            return 0;
        case WM_DROPFILES:
            // wParam points to the list of dropped paths.
            if (wParam != 0)
                OnDropFiles(*reinterpret_cast<const std::vector<std::wstring>*>(wParam));
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_PRINT:
            // Returns 1 when SavePicture succeeds.
            return SavePicture() ? 1 : 0;
        default:
            return 0;
    }
}

BOOL Dialog::OnInitDialog() {
    // Fills the controls from the bound data.
    UpdateData(false);
    return TRUE;
}

void Dialog::OnOK() {
    // A failed validation keeps the dialog open.
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void Dialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void Dialog::OnSysCommand(WPARAM command, LPARAM /*lParam*/) {
    // Masks off the low four bits, which Windows system commands reserve.
    switch (command & 0xFFF0) {
        case SC_CLOSE:
            WindowProc(WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(SW_MINIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(SW_RESTORE);
            break;
        default:
            break;
    }
}

bool Dialog::PreTranslateMessage(MSG& msg) {
    if (msg.message != WM_KEYDOWN) return false;
    if (msg.wParam == VK_RETURN) {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        // A toggle button is checkable, so Enter on it sends IDOK instead of toggling it.
        if (button != nullptr && !button->isCheckable()) {
            button->click();
        } else {
            DispatchCommand(IDOK, BN_CLICKED);
        }
        return true;
    }
    if (msg.wParam == VK_ESCAPE) {
        DispatchCommand(IDCANCEL, BN_CLICKED);
        return true;
    }
    return false;
}

void Dialog::SendCommand(int id, int code) {
    // The id and code are each cut to 16 bits and packed into wParam.
    WindowProc(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)), 0);
}

void Dialog::SendNotify(const Notification& notification) {
    // The notification is passed by address, which stays valid because WindowProc runs
    // synchronously.
    WindowProc(WM_NOTIFY, static_cast<WPARAM>(notification.id),
               reinterpret_cast<LPARAM>(&notification));
}

bool Dialog::Dispatch(const Notification& notification) {
    bool handled = false;
    // A handler may rebuild the table (or end the dialog); walk a copy.
    const std::vector<HandlerEntry> handlers = handlers_;
    for (const HandlerEntry& entry : handlers) {
        if (entry.id != notification.id || entry.code != notification.code) continue;
        // Every entry matching both id and code is called, not only the first.
        entry.call(notification);
        handled = true;
    }
    return handled;
}

void Dialog::DispatchCommand(int id, int code) {
    // A handler for IDOK or IDCANCEL replaces OnOK or OnCancel. Since WM_CLOSE arrives here as
    // IDCANCEL, such a handler also intercepts closing.
    if (Dispatch(Notification{id, code})) return;
    if (code != BN_CLICKED) return;
    if (id == IDOK) OnOK();
    if (id == IDCANCEL) OnCancel();
}

}  // namespace ui
