/*
 * A dialog that merges the large-object values of a table column, optionally filtered by a where
 * clause, into one file. Save validates the inputs, then RunMerge builds a fresh TLobMerger, feeds
 * it the values, points the outputer at its status and runs Convert under GuardRun. The merger
 * lives only for that run, which is how StopRun tells whether a merge is under way.
 */
#include "ULobMergeForm.h"

#include "UBrowseFileEdit.h"
#include "transfer/ULobMerger.h"
#include "transfer/UTableFieldTypesInfo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

// The table and lob field combos are editable, so names outside the catalogue lists can be typed;
// the schema combo is not.
TLobMergeForm::TLobMergeForm(QWidget* parent, const TTransferServices& services)
    : TLobTransferForm(services, QStringLiteral("Output"), parent),
      cbbSchema(NewCombo(QStringLiteral("cbbSchema"))),
      cbTable(NewCombo(QStringLiteral("cbTable"), true)),
      cbLobField(NewCombo(QStringLiteral("cbLobField"), true)),
      memWhere(new QPlainTextEdit(InputPanel())),
      edtSaveFile(new TBrowseFileEdit(InputPanel())),
      btnSave(NewButton(QStringLiteral("btnSave"), QStringLiteral("Save"))),
      btnStop(NewButton(QStringLiteral("btnStop"), QStringLiteral("Stop")))
{
    setObjectName(QStringLiteral("TLobMergeForm"));
    setWindowTitle(QStringLiteral("Merge LOBs to a file"));
    setSizeGripEnabled(true);

    memWhere->setObjectName(QStringLiteral("memWhere"));
    memWhere->setToolTip(QStringLiteral("For example: where rownum<=100, \nor: where filetype='pdf'"));
    memWhere->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memWhere->setTabChangesFocus(true);
    edtSaveFile->setObjectName(QStringLiteral("edtSaveFile"));
    edtSaveFile->SetDialogKind(TBrowseFileEdit::dkSave);
    edtSaveFile->SetTitle(QStringLiteral("Save to file"));
    btnStop->setEnabled(false);

    auto* grid = new QGridLayout(InputPanel());
    int row = 0;
    const auto addRow = [&](QLabel* label, QWidget* field) {
        // Labels align to the top, so the where box's label stays level with its first line.
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(field, row++, 1);
    };
    addRow(NewLabel(QStringLiteral("lbl1"), QStringLiteral("Schema"), cbbSchema), cbbSchema);
    addRow(NewLabel(QStringLiteral("Label5"), QStringLiteral("Table: "), cbTable), cbTable);
    addRow(NewLabel(QStringLiteral("Label1"), QStringLiteral("Lob Field: "), cbLobField), cbLobField);
    addRow(NewLabel(QStringLiteral("lblWhere"), QStringLiteral("Where clause:"), memWhere), memWhere);
    addRow(NewLabel(QStringLiteral("lbl2"), QStringLiteral("Save to file: "), edtSaveFile), edtSaveFile);
    LayOutButtons({btnSave, btnStop});
    FinishLayout();

    SetSchemaTableCombos(cbbSchema, cbTable);
    On(btnSave, &QPushButton::clicked, [this] { btnSaveClick(); });
    On(btnStop, &QPushButton::clicked, [this] { btnStopClick(); });
}

TLobMergeForm::~TLobMergeForm() = default;

void TLobMergeForm::ClearLobFieldText()
{
    // The lob combo is editable, and deselecting it would keep its typed text, so that text is
    // cleared too.
    cbLobField->setCurrentIndex(-1);
    cbLobField->clearEditText();
}

void TLobMergeForm::cbTableChange()
{
    // Only a fully empty text is skipped; a text of spaces goes on to ChosenTableFields as a typed
    // name.
    if (cbTable->currentText().isEmpty())
        return;
    FillFieldCombo(cbLobField, ChosenTableFields().LobFields());
}

TLobMergeFormValues TLobMergeForm::Values() const
{
    // The where text is passed as typed, without trimming.
    return {StoredName(cbbSchema, TPickedNames::TKind::Schema), StoredName(cbTable, TPickedNames::TKind::Table),
            memWhere->toPlainText(), StoredName(cbLobField, TPickedNames::TKind::Column), edtSaveFile->FileName()};
}

bool TLobMergeForm::Validate()
{
    return ShowValidation(Values().Validate());
}

void TLobMergeForm::RunMerge()
{
    // A new merger for each run, configured from the current values.
    FMerger = std::make_unique<TLobMerger>();
    Values().ToMerger(*FMerger);
    Outputer().SetStatus(&FMerger->Status());
    Outputer().Attach();
    // The merger goes before the exception reaches the application's handler.
    try {
        // GuardRun disables the inputs and Save and enables Stop while Convert runs; a press while
        // a run is active returns at once.
        GuardRun(btnStop, {btnSave}, [this] { FMerger->Convert(); });
    } catch (...) {
        FMerger.reset();
        throw;
    }
    // Resetting after a normal end as well means StopRun finds no merger once the run is over.
    FMerger.reset();
}

void TLobMergeForm::btnSaveClick()
{
    if (Validate())
        RunMerge();
}

void TLobMergeForm::btnStopClick()
{
    StopRun();
}

void TLobMergeForm::StopRun()
{
    // FMerger is set only while RunMerge is active, so Stop outside a run does nothing.
    if (FMerger)
        FMerger->Stop();
}
