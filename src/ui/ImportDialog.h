#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TImportDialogState;
class TInteraction;

// The import dialog ("Импорт контактов"): the file chooser, the preview of the file's first records, and the
// choices for it: whether the first record holds column names, the phone column, the country code that
// replaces a leading 8, the birthday (or, for the black list, reason) column, appending or replacing and
// keeping duplicate phones. It shows and edits a TImportDialogState, which decides what is enabled and
// what is imported; the errors go through Interaction.
//
// Threads: user-interface thread only.
class TfrmImport : public QDialog
{
public:
    TfrmImport(TImportDialogState &State, TInteraction &Interaction, QWidget *Parent = nullptr);

    // "Выбрать...": the file dialog, then LoadFile with the file chosen.
    void ChooseFile();
    // Reads the file into the dialog; its error is shown (title "Ошибка") and the dialog stays as it was.
    bool LoadFile(const QString &FileName);

    // Tests and pictures.
    const TImportDialogState &State() const { return FState; }
    QLineEdit *FileNameField() const { return edFileName; }
    QPushButton *ChooseButton() const { return btnChoose; }
    QTableWidget *Preview() const { return lvPreview; }
    QCheckBox *HeaderBox() const { return cbHeader; }
    QComboBox *PhoneColumnList() const { return cmbPhone; }
    QCheckBox *CountryCodeBox() const { return cbCountryCode; }
    QComboBox *CountryCodeList() const { return cmbCountryCode; }
    QComboBox *BirthdayList() const { return cmbBirthday; }
    QComboBox *ReasonList() const { return cmbReason; }
    QCheckBox *AppendBox() const { return cbAppend; }
    QCheckBox *KeepDuplicatesBox() const { return cbKeepDuplicates; }
    QPushButton *OkButton() const { return btnOk; }
    QLabel *DescriptionLabel() const { return lblDescription; }

    void accept() override;
    void reject() override;

private:
    // The widgets made to show the state: texts, checks, lists, enabling; then the preview.
    void ShowState();
    void ShowPreviewRows();
    void FillList(QComboBox *List, const QStringList &Items, int Selected);

    TImportDialogState &FState;
    TInteraction &FInteraction;
    QLabel *lblDescription = nullptr;
    QLineEdit *edFileName = nullptr;
    QPushButton *btnChoose = nullptr;
    QTableWidget *lvPreview = nullptr;
    QCheckBox *cbHeader = nullptr;
    QComboBox *cmbPhone = nullptr;
    QCheckBox *cbCountryCode = nullptr;
    QComboBox *cmbCountryCode = nullptr;
    QLabel *lblBirthday = nullptr;
    QComboBox *cmbBirthday = nullptr;
    QLabel *lblReason = nullptr;
    QComboBox *cmbReason = nullptr;
    QCheckBox *cbAppend = nullptr;
    QCheckBox *cbKeepDuplicates = nullptr;
    QPushButton *btnOk = nullptr;
    bool FShowing = false;
};
