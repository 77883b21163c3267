// The toolkit's own texts in Japanese: the standard dialogs Qt draws for the program (the file
// and folder pickers, the buttons of the font dialog and of a box) speak the program's language,
// whatever the desktop's. The translations the system installs with the toolkit are loaded once
// per application object, when the first window or picker is made; without them the toolkit
// keeps its English.
#pragma once

namespace ui {

void InstallToolkitTranslations();

}  // namespace ui
