#include "ui/pickers.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStringList>
#include <QTreeView>

#include "ui/answer_hook.h"
#include "ui/dialog.h"
#include "ui/file_filter_model.h"
#include "ui/font_picker_dialog.h"
#include "ui/qt_text.h"
#include "ui/toolkit_translations.h"

namespace ui {
namespace {

AnswerHook<FolderPickerRequest, std::optional<std::wstring>>& FolderHook() {
    static AnswerHook<FolderPickerRequest, std::optional<std::wstring>> hook;
    return hook;
}

AnswerHook<OpenFileRequest, std::optional<std::wstring>>& OpenFileHook() {
    static AnswerHook<OpenFileRequest, std::optional<std::wstring>> hook;
    return hook;
}

AnswerHook<FontPickerRequest, std::optional<FontChoice>>& FontHook() {
    static AnswerHook<FontPickerRequest, std::optional<FontChoice>> hook;
    return hook;
}

// Qt takes a filter's patterns from the parentheses at its end: "All files (*.*)" already has
// them; another description gets them appended. The programs' filter ("*.exe") is named for what
// it lists here, the files that may be run, which have no extension.
QStringList QtFilters(const std::vector<FileFilter>& filters) {
    QStringList parts;
    for (const FileFilter& filter : filters) {
        if (FileFilterModel::ListsPrograms(filter.pattern)) {
            parts << FileFilterModel::ProgramsText();
            continue;
        }
        QString patterns = ToQString(filter.pattern);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString description = ToQString(filter.description);
        const QString suffix = QStringLiteral("(%1)").arg(patterns);
        parts << (description.endsWith(suffix) ? description
                                               : QStringLiteral("%1 %2").arg(description, suffix));
    }
    return parts;
}

// Runs a picker modal to its owner only, as Windows pickers are.
bool RunModal(QDialog& picker) {
    picker.setWindowModality(Qt::WindowModal);
    return picker.exec() == QDialog::Accepted;
}

std::optional<std::wstring> RunFileDialog(QFileDialog& picker) {
    if (!RunModal(picker) || picker.selectedFiles().isEmpty()) return std::nullopt;
    return ToWide(picker.selectedFiles().front());
}

}  // namespace

std::optional<std::wstring> BrowseForFolder(HWND owner, std::wstring_view title) {
    if (FolderHook().Active()) return FolderHook().Answer({owner, std::wstring(title)});
    InstallToolkitTranslations();  // before the picker makes its texts
    QFileDialog picker(Dialog::FromHandle(owner), ToQString(title));
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly);
    return RunFileDialog(picker);
}

std::optional<std::wstring> GetOpenFileName(HWND owner, const std::vector<FileFilter>& filters) {
    if (OpenFileHook().Active()) return OpenFileHook().Answer({owner, filters});
    InstallToolkitTranslations();  // before the picker makes its texts
    QFileDialog picker(Dialog::FromHandle(owner));
    // Only Qt's own picker lets a model of ours choose what it lists.
    picker.setOption(QFileDialog::DontUseNativeDialog);
    picker.setFileMode(QFileDialog::ExistingFile);
    const QStringList shown = QtFilters(filters);
    picker.setNameFilters(shown);
    auto* listed = new FileFilterModel(&picker);
    picker.setProxyModel(listed);
    if (auto* files = qobject_cast<QFileSystemModel*>(listed->sourceModel()))
        files->setNameFilterDisables(true);  // every file reaches the model; it decides
    const auto choose = [&filters, shown, listed](const QString& chosen) {
        const auto index = shown.indexOf(chosen);
        listed->SetPatterns(index >= 0 ? std::wstring_view(filters[index].pattern)
                                       : std::wstring_view(L"*.*"));
    };
    QObject::connect(&picker, &QFileDialog::filterSelected, listed, choose);
    choose(picker.selectedNameFilter());
    // The type column as wide as the names the filter gives folders and programs.
    if (auto* details = picker.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        details->header()->resizeSection(
            2, details->fontMetrics().horizontalAdvance(FileFilterModel::ProgramsText()) + 24);
    }
    return RunFileDialog(picker);
}

std::optional<FontChoice> ChooseFont(HWND owner, const FontChoice& initial) {
    if (FontHook().Active()) return FontHook().Answer({owner, initial});
    InstallToolkitTranslations();  // before the picker makes its texts
    FontPickerDialog picker(Dialog::FromHandle(owner), FontFromLogFont(initial.font),
                            initial.color);
    if (!RunModal(picker)) return std::nullopt;
    return FontChoice{LogFontFromFont(picker.SelectedFont(), initial.font), picker.SelectedColor()};
}

void SetFolderPickerAnswer(
    std::function<std::optional<std::wstring>(const FolderPickerRequest&)> answer) {
    FolderHook().Set(std::move(answer));
}

void SetOpenFileAnswer(std::function<std::optional<std::wstring>(const OpenFileRequest&)> answer) {
    OpenFileHook().Set(std::move(answer));
}

void SetFontPickerAnswer(
    std::function<std::optional<FontChoice>(const FontPickerRequest&)> answer) {
    FontHook().Set(std::move(answer));
}

}  // namespace ui
