/*
 * Decides which files a picker lists under a filter. SetPatterns turns the ';'-separated patterns
 * into two flags and a list of case-insensitive wildcard expressions, then invalidates the filter.
 * Lists is the one test, used by filterAcceptsRow for each source row and by flags for each index,
 * so hidden and greyed-out rows follow the same rule. data only relabels the type column of
 * folders and executables.
 */
#include "ui/file_filter_model.h"

#include <QFileSystemModel>

#include "ui/qt_text.h"

namespace ui {

void FileFilterModel::SetPatterns(std::wstring_view patterns) {
    everyFile_ = false;
    programs_ = false;
    names_.clear();
    // Empty pieces such as those of ";;" or a trailing ';' are skipped. An empty string leaves no
    // names and neither flag set, so Lists then passes folders alone.
    for (const QString& pattern : ToQString(patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (trimmed == QLatin1String("*.*") || trimmed == QLatin1String("*")) {
            everyFile_ = true;
            continue;
        }
        // "*.exe" also stays a name pattern, so "setup.EXE" without execute permission is still
        // listed.
        if (trimmed.compare(QLatin1String("*.exe"), Qt::CaseInsensitive) == 0) programs_ = true;
        names_.emplace_back(QRegularExpression::wildcardToRegularExpression(trimmed),
                            QRegularExpression::CaseInsensitiveOption);
    }
    invalidateFilter();
}

bool FileFilterModel::Lists(const QFileInfo& file) const {
    // Checked before any name: in "*.txt;*" the every-file flag makes the "*.txt" expression
    // irrelevant.
    if (file.isDir() || everyFile_) return true;
    if (programs_ && file.isFile() && file.isExecutable()) return true;
    for (const QRegularExpression& name : names_) {
        if (name.match(file.fileName()).hasMatch()) return true;
    }
    return false;
}

QFileInfo FileFilterModel::FileAt(const QModelIndex& sourceIndex) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    return files != nullptr ? files->fileInfo(sourceIndex) : QFileInfo();
}

bool FileFilterModel::filterAcceptsRow(int row, const QModelIndex& parent) const {
    // Column 0 of the source row. When the source model is not a QFileSystemModel, FileAt gives an
    // empty QFileInfo, which only every-file passes.
    return Lists(FileAt(sourceModel()->index(row, 0, parent)));
}

// Only the whole string counts: "*.exe;*.com" gives false here, though SetPatterns sets programs_
// for it.
bool FileFilterModel::ListsPrograms(std::wstring_view patterns) {
    return ToQString(patterns).trimmed().compare(QLatin1String("*.exe"), Qt::CaseInsensitive) == 0;
}

QString FileFilterModel::ProgramsText() {
    return QStringLiteral("実行ファイル");
}

QVariant FileFilterModel::data(const QModelIndex& index, int role) const {
    // The file-system model's columns: name, size, type, date.
    constexpr int kTypeColumn = 2;
    if (index.isValid() && index.column() == kTypeColumn && role == Qt::DisplayRole) {
        const QFileInfo file = FileAt(mapToSource(index));
        if (file.isDir()) return QStringLiteral("フォルダー");
        if (file.isFile() && file.isExecutable()) return ProgramsText();
    }
    return QSortFilterProxyModel::data(index, role);
}

Qt::ItemFlags FileFilterModel::flags(const QModelIndex& index) const {
    // The file-system model greys out what its own reading of the filter does not match.
    Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
    // Flags can only gain ItemIsEnabled here; the base flags are never taken away.
    if (index.isValid() && Lists(FileAt(mapToSource(index)))) flags |= Qt::ItemIsEnabled;
    return flags;
}

}  // namespace ui
