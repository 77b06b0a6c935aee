/*
 * Gathers the settings for loading the files of a folder into a table's large-object column,
 * either inserting rows or updating them. The constructor builds the controls on the base's input
 * panel and button row, wires their signals through guarded slots, and hands the session, executor
 * and buttons to BindTask. Values() reads every control into a values object, which validates
 * itself and fills the session in FormToSession. SessionToForm goes the other way, restoring
 * schema, table and then fields in that order, because each list is filled from the choice above
 * it.
 */
#include "ULobImportForm.h"

#include "UBrowseFileEdit.h"
#include "URadioGroup.h"
#include "widgets/UUIUtil.h"
#include "db/UDBObjectFactory.h"
#include "transfer/ULobImportSession.h"
#include "transfer/ULobImportSessionExecutor.h"
#include "transfer/UTableFieldTypesInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The executor is built on the services' LobFactory. Both radio groups start on their first item
// (Insert, All) through NewRadioGroup.
TLobImportForm::TLobImportForm(QWidget* parent, const TTransferServices& services)
    : TLobTaskForm(services, QStringLiteral("Log"), parent),
      FSession(std::make_unique<TLobImportSession>()),
      FExecutor(std::make_unique<TLobImportSessionExecutor>(*services.LobFactory)),
      cbbSchema(NewCombo(QStringLiteral("cbbSchema"))),
      cbTable(NewCombo(QStringLiteral("cbTable"))),
      cbLobField(NewCombo(QStringLiteral("cbLobField"))),
      cbNameField(NewCombo(QStringLiteral("cbNameField"))),
      chkIncludeNameExt(NewCheck(QStringLiteral("chkIncludeNameExt"), QStringLiteral("Include File Extension"))),
      chkFolderField(NewCheck(QStringLiteral("chkFolderField"), QStringLiteral("Folder Field: "))),
      cbbFolderField(NewCombo(QStringLiteral("cbbFolderField"))),
      rgImportType(NewRadioGroup(QStringLiteral("rgImportType"), {QStringLiteral("Insert"), QStringLiteral("Update")}, 2)),
      edtLoadFolder(new TBrowseFileEdit(InputPanel())),
      chkIncludeSubFolder(NewCheck(QStringLiteral("chkIncludeSubFolder"), QStringLiteral("Recursive Folders"))),
      rgExt(NewRadioGroup(QStringLiteral("rgExt"), {QStringLiteral("All"), QStringLiteral("Custom")}, 2)),
      edtExt(new QLineEdit(QStringLiteral("dat"), InputPanel())),
      btnImport(NewButton(QStringLiteral("btnImport"), QStringLiteral("Import"))),
      btnStop(NewButton(QStringLiteral("btnStop"), QStringLiteral("Stop"))),
      btnSave(NewButton(QStringLiteral("btnSave"), QStringLiteral("Save Task")))
{
    setObjectName(QStringLiteral("TLobImportForm"));
    setWindowTitle(QStringLiteral("Import Lob"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // The folder combo and the extension edit start disabled to match their unchecked box and the
    // All item; chkFolderFieldClick and rgExtClick keep them in step afterwards.
    cbbFolderField->setEnabled(false);
    cbbFolderField->setToolTip(QStringLiteral("Enable it will save the folder location to a field"));
    cbbFolderField->setAccessibleName(QStringLiteral("Folder Field"));
    edtLoadFolder->setObjectName(QStringLiteral("edtLoadFolder"));
    edtLoadFolder->SetDialogKind(TBrowseFileEdit::dkFolder);
    edtLoadFolder->SetTitle(QStringLiteral("Load From"));
    edtLoadFolder->SetFileName(TTaskSession::NoFolderText);
    edtExt->setObjectName(QStringLiteral("edtExt"));
    edtExt->setAccessibleName(QStringLiteral("Custom file extension"));
    edtExt->setEnabled(false);
    btnStop->setEnabled(false);

    auto* grid = new QGridLayout(InputPanel());
    int row = 0;
    // A row puts its label in column 0 and spans the field over columns 1 and 2. The unlabelled
    // rows use the same span by hand, and only the extension row splits the radio group and the
    // edit into columns 1 and 2.
    const auto addRow = [&](QLabel* label, QWidget* field) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1, 1, 2);
        ++row;
    };
    addRow(NewLabel(QStringLiteral("lblSchema"), QStringLiteral("Schema"), cbbSchema), cbbSchema);
    addRow(NewLabel(QStringLiteral("lblTable"), QStringLiteral("Table: "), cbTable), cbTable);
    addRow(NewLabel(QStringLiteral("lblLobField"), QStringLiteral("Lob Field: "), cbLobField), cbLobField);
    addRow(NewLabel(QStringLiteral("lblFilenameField"), QStringLiteral("Filename Field:"), cbNameField), cbNameField);
    grid->addWidget(chkIncludeNameExt, row++, 1, 1, 2);
    grid->addWidget(chkFolderField, row, 0);
    grid->addWidget(cbbFolderField, row++, 1, 1, 2);
    addRow(NewLabel(QStringLiteral("lblImortType"), QStringLiteral("Import Type"), rgImportType), rgImportType);
    addRow(NewLabel(QStringLiteral("lblLoadFolder"), QStringLiteral("Load From: "), edtLoadFolder), edtLoadFolder);
    grid->addWidget(chkIncludeSubFolder, row++, 1, 1, 2);
    grid->addWidget(NewLabel(QStringLiteral("lblFileExt"), QStringLiteral("File Extension:"), rgExt), row, 0);
    grid->addWidget(rgExt, row, 1);
    grid->addWidget(edtExt, row++, 2);
    LayOutButtons({btnImport, btnStop, btnSave});
    // FinishLayout comes after the buttons are laid out, since it moves the filled input panel and
    // button row into the splitter.
    FinishLayout();

    // From here on, a user's choice in the schema or table combo runs cbbSchemaChange or
    // cbTableChange.
    SetSchemaTableCombos(cbbSchema, cbTable);
    On(rgExt, &TRadioGroup::Clicked, [this] { rgExtClick(); });
    On(chkFolderField, &QCheckBox::clicked, [this] { chkFolderFieldClick(); });
    On(btnImport, &QPushButton::clicked, [this] { btnImportClick(); });
    On(btnStop, &QPushButton::clicked, [this] { btnStopClick(); });
    On(btnSave, &QPushButton::clicked, [this] { btnSaveClick(); });

    BindTask(FSession.get(), FExecutor.get(), btnStop, {btnImport, btnSave});
}

TLobImportForm::~TLobImportForm() = default;

void TLobImportForm::ClearLobFieldText()
{
    // The lob combo is not editable, so deselecting it is enough to empty its text.
    cbLobField->setCurrentIndex(-1);
}

void TLobImportForm::cbTableChange()
{
    // A blank or all-space table name leaves the field combos as they were.
    if (cbTable->currentText().trimmed().isEmpty())
        return;
    const TTableFieldTypesInfo fields = ChosenTableFields();
    // The lob and name combos get their first item chosen by FillFieldCombo.
    FillFieldCombo(cbLobField, fields.LobFields());
    FillFieldCombo(cbNameField, fields.OtherFields());
    cbbFolderField->clear();
    cbbFolderField->addItems(fields.OtherFields());
    // The folder combo gets the same non-lob columns but no choice, so no folder field is preset.
    cbbFolderField->setCurrentIndex(-1);
}

void TLobImportForm::rgExtClick()
{
    // Only the second item, Custom, enables the edit; its text is kept while it is disabled.
    edtExt->setEnabled(rgExt->ItemIndex() == 1);
}

void TLobImportForm::chkFolderFieldClick()
{
    cbbFolderField->setEnabled(chkFolderField->isChecked());
}

// Every combo goes through StoredName, so a name picked from the list is stored in its
// TPickedNames form and a typed one as shown. The folder field is read even when its check box is
// off.
TLobImportFormValues TLobImportForm::Values() const
{
    TLobImportFormValues values;
    values.Schema = StoredName(cbbSchema, TPickedNames::TKind::Schema);
    values.Table = StoredName(cbTable, TPickedNames::TKind::Table);
    values.LobField = StoredName(cbLobField, TPickedNames::TKind::Column);
    values.NameField = StoredName(cbNameField, TPickedNames::TKind::Column);
    values.IncludeNameExt = chkIncludeNameExt->isChecked();
    values.HasFolderField = chkFolderField->isChecked();
    values.FolderField = StoredName(cbbFolderField, TPickedNames::TKind::Column);
    // The radio indexes are cast straight to the enums, so the item order (Insert, Update; All,
    // Custom) has to match the enums' values.
    values.ImportType = static_cast<TImportType>(rgImportType->ItemIndex());
    values.LoadFolder = edtLoadFolder->FileName();
    values.IncludeSubFolder = chkIncludeSubFolder->isChecked();
    values.ExtType = static_cast<TImportExtType>(rgExt->ItemIndex());
    values.ExtItemText = rgExt->ItemText(rgExt->ItemIndex());
    values.Ext = edtExt->text();
    return values;
}

void TLobImportForm::FormToSession()
{
    Values().ToSession(*FSession);
}

void TLobImportForm::SessionToForm()
{
    // Order matters here. The schema is chosen and cbbSchemaChange reloads the tables, then the
    // table is chosen and cbTableChange fills the field combos; only then can the stored field
    // names be found among their items. The handlers are called directly because a programmatic
    // selection emits no activated.
    const TLobImportSession& session = *FSession;
    SelectStored(cbbSchema, TPickedNames::TKind::Schema, session.Schema);
    // An empty schema or table text skips the reload and leaves the lists below as they were.
    if (!cbbSchema->currentText().isEmpty())
        cbbSchemaChange();
    SelectStored(cbTable, TPickedNames::TKind::Table, session.Table);
    if (!cbTable->currentText().isEmpty())
        cbTableChange();
    SelectStored(cbLobField, TPickedNames::TKind::Column, session.LobField);
    SelectStored(cbNameField, TPickedNames::TKind::Column, session.NameField);
    SelectStored(cbbFolderField, TPickedNames::TKind::Column, session.FolderField);
    edtLoadFolder->SetFileName(session.LoadFolder);
    rgExt->SetItemIndex(static_cast<int>(session.ExtType));
    // The edit's state is set from the stored type, as rgExtClick sets it from the radio index.
    edtExt->setEnabled(session.ExtType == TImportExtType::OnlyExt);
    edtExt->setText(session.Ext);
    rgImportType->SetItemIndex(static_cast<int>(session.ImportType));
    chkIncludeSubFolder->setChecked(session.IncludeSubFolder);
    chkIncludeNameExt->setChecked(session.IncludeNameExt);
    chkFolderField->setChecked(session.HasFolderField);
    // setChecked does not emit clicked, so the handler is called to sync the folder combo's
    // enabled state.
    chkFolderFieldClick();
}

bool TLobImportForm::Validate()
{
    return ShowValidation(Values().Validate());
}

void TLobImportForm::btnImportClick()
{
    // When validation fails, nothing runs; ShowValidation has already shown the message.
    if (Validate())
        RunImport();
}

void TLobImportForm::btnStopClick()
{
    StopRun();
}

void TLobImportForm::btnSaveClick()
{
    SaveTask();
}

