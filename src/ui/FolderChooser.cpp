/*
 * Lets the user pick an existing folder with Qt's own directory dialog. TFolderDialog overrides
 * accept to refuse an empty or non-directory path with an error box and keep the dialog open.
 * SelectFolder opens it at Folder. On acceptance it writes the chosen path back with native
 * separators and returns true; otherwise Folder is left untouched.
 */
#include "ui/FolderChooser.h"

#include "core/Platform.h"
#include "core/StringUtils.h"
#include "ui/MessageBoxes.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Qt's own chooser (the same on every desktop), which lets the program refuse a typed path.
class TFolderDialog : public QFileDialog
{
public:
    TFolderDialog(QWidget *Parent, const QString &Caption, const QString &Folder)
        : QFileDialog(Parent, Caption, Folder)
    {
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly);
        setOption(QFileDialog::DontUseNativeDialog);
    }

    void accept() override
    {
        const QStringList Chosen = selectedFiles();
        const QString Path = Chosen.isEmpty() ? QString() : Chosen.first();
        // A typed file name or a folder that does not exist fails isDir and keeps the dialog open.
        if (Path.isEmpty() || !QFileInfo(Path).isDir()) {
            TMessageBoxes::Show(this, FormatText(Translate("\"%s\" is an invalid path"), {Path}), windowTitle(),
                                TMsgButtons::Ok, TMsgIcon::Error);
            return;
        }
        QFileDialog::accept();
    }
};

} // namespace

bool SelectFolder(QWidget *Parent, const QString &Caption, QString &Folder)
{
    TFolderDialog Dialog(Parent, Caption, Folder);
    // An accepted dialog with no selection is treated like a cancel.
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return false;
    // On Windows "C:/Data" becomes "C:\Data"; on systems using '/' the path is unchanged.
    Folder = QDir::toNativeSeparators(Dialog.selectedFiles().first());
    return true;
}
