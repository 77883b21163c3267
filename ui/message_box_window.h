// The window of a message box: the text, an icon when the type names one, and an OK button. A
// modal box ends with IDOK however it is closed; a non-blocking box owns itself and is deleted
// once closed (OK, Enter, Escape, the close box, or WM_QUIT / WM_CLOSE posted to it). A modal
// box stays in front of its owner; a non-blocking box has none and comes back in front whenever
// another window of its program becomes active, so that a click on the program's other windows
// does not bury it unread, while the windows of other programs may cover it. A box fits the work
// area of the screen: a text taller than that scrolls in a read-only field above the OK button.
#pragma once

#include <string>
#include <string_view>

#include "ui/dialog.h"

namespace ui {

class MessageBoxWindow : public Dialog {
  public:
    MessageBoxWindow(std::wstring_view text, std::wstring_view caption, UINT type,
                     bool nonBlocking);

    const std::wstring& Text() const { return text_; }
    bool IsNonBlocking() const { return nonBlocking_; }
    // Closes the box: ends the modal run, or destroys a non-blocking box and deletes it later.
    void Finish();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  protected:
    void OnOK() override { Finish(); }
    void OnCancel() override { Finish(); }

  private:
    void AddIcon(UINT type);

    std::wstring text_;
    bool nonBlocking_;
    bool finished_ = false;
};

}  // namespace ui
