/*
 * A dialog that sets up and starts a large-object export. The rows come from a table (schema,
 * table and where clause) or from a query. The dialog then picks the large-object column, how each
 * file is named (from a column or as a serial number), its extension (from a column or a fixed
 * text), the folder to save into and how sub folders are made. The column combos are filled from
 * the table's catalogue or from the query's result columns. Values gathers every widget into one
 * TLobExportFormValues, which both validates and writes the session, and SessionToForm restores a
 * saved task in the order the combos depend on.
 */
#include "ULobExportForm.h"

#include "UBrowseFileEdit.h"
#include "widgets/UQsci.h"
#include "URadioGroup.h"
#include "settings/UQuenmarelSettings.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "transfer/ULobExportSession.h"
#include "transfer/ULobExportSessionExecutor.h"
#include "transfer/UQueryFieldTypesInfo.h"
#include "transfer/UTableFieldTypesInfo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

const QString WhereHint = QStringLiteral("For example: where rownum<=100, \nor: where filetype='pdf'");

}  // namespace

TLobExportForm::TLobExportForm(QWidget* parent, const TTransferServices& services)
    : TLobTaskForm(services, QStringLiteral("Log"), parent),
      FSession(std::make_unique<TLobExportSession>()),
      FExecutor(std::make_unique<TLobExportSessionExecutor>(*services.LobFactory)),
      rgFromType(NewRadioGroup(QStringLiteral("rgFromType"), {QStringLiteral("Table"), QStringLiteral("Query")}, 2)),
      cbbSchema(NewCombo(QStringLiteral("cbbSchema"))),
      cbTable(NewCombo(QStringLiteral("cbTable"))),
      memWhere(new QPlainTextEdit(InputPanel())),
      edtQuery(new QsciScintilla(InputPanel())),
      btnShowLob(new QPushButton(QStringLiteral("Show Lob Field"), InputPanel())),
      cbLobField(NewCombo(QStringLiteral("cbLobField"))),
      rgName(NewRadioGroup(QStringLiteral("rgName"), {QStringLiteral("By Field"), QStringLiteral("By Serial")}, 1)),
      cbNameField(NewCombo(QStringLiteral("cbNameField"))),
      rgExt(NewRadioGroup(QStringLiteral("rgExt"), {QStringLiteral("By Field"), QStringLiteral("Custom")}, 1)),
      cbExtField(NewCombo(QStringLiteral("cbExtField"))),
      edtExt(new QLineEdit(QStringLiteral("dat"), InputPanel())),
      deSaveTo(new TBrowseFileEdit(InputPanel())),
      rgSubFolders(NewRadioGroup(QStringLiteral("rgSubFolders"),
                                 {QStringLiteral("Do Not Create"), QStringLiteral("Create Per"),
                                  QStringLiteral("Create By Field")},
                                 1)),
      seSubCount(new QSpinBox(InputPanel())),
      cbSubFolderField(NewCombo(QStringLiteral("cbSubFolderField"))),
      btnExport(NewButton(QStringLiteral("btnExport"), QStringLiteral("Export"))),
      btnStop(NewButton(QStringLiteral("btnStop"), QStringLiteral("Stop"))),
      btnSave(NewButton(QStringLiteral("btnSave"), QStringLiteral("Save Task")))
{
    setObjectName(QStringLiteral("TLobExportForm"));
    setWindowTitle(QStringLiteral("Export Lob"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    memWhere->setObjectName(QStringLiteral("memWhere"));
    memWhere->setToolTip(WhereHint);
    // The where box is at most 60 pixels tall, and Tab moves the focus on instead of typing a tab.
    memWhere->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memWhere->setTabChangesFocus(true);
    memWhere->setMaximumHeight(60);
    edtQuery->setObjectName(QStringLiteral("edtQuery"));
    // The lexer is parented to the editor, which owns and deletes it.
    edtQuery->setLexer(new QsciLexerSQL(edtQuery));
    edtQuery->setUtf8(true);
    edtQuery->setMinimumHeight(90);
    btnShowLob->setObjectName(QStringLiteral("btnShowLob"));
    btnShowLob->setAutoDefault(false);
    // The file name starts as a serial number and the extension as the custom text "dat", the
    // choice for which edtExt is enabled.
    rgName->SetItemIndex(1);
    rgExt->SetItemIndex(1);
    cbNameField->setAccessibleName(QStringLiteral("File name field"));
    cbExtField->setAccessibleName(QStringLiteral("File extension field"));
    edtExt->setObjectName(QStringLiteral("edtExt"));
    edtExt->setAccessibleName(QStringLiteral("Custom file extension"));
    deSaveTo->setObjectName(QStringLiteral("deSaveTo"));
    deSaveTo->SetDialogKind(TBrowseFileEdit::dkFolder);
    deSaveTo->SetTitle(QStringLiteral("Save To"));
    // The Save To box browses for folders and starts with the shared text for no folder chosen.
    deSaveTo->SetFileName(TTaskSession::NoFolderText);
    seSubCount->setObjectName(QStringLiteral("seSubCount"));
    seSubCount->setRange(1, 10000);
    seSubCount->setValue(100);
    seSubCount->setAccessibleName(QStringLiteral("Files per sub folder"));
    cbSubFolderField->setAccessibleName(QStringLiteral("Sub folder field"));
    // Stop starts disabled because no export is running yet.
    btnStop->setEnabled(false);

    auto* grid = new QGridLayout(InputPanel());
    int row = 0;
    grid->addWidget(NewLabel(QStringLiteral("lblFromType"), QStringLiteral("From"), rgFromType), row, 0);
    grid->addWidget(rgFromType, row++, 1, 1, 3);
    lblSchema = NewLabel(QStringLiteral("lblSchema"), QStringLiteral("Schema"), cbbSchema);
    grid->addWidget(lblSchema, row, 0);
    grid->addWidget(cbbSchema, row++, 1, 1, 3);
    lblTable = NewLabel(QStringLiteral("lblTable"), QStringLiteral("Table: "), cbTable);
    grid->addWidget(lblTable, row, 0);
    grid->addWidget(cbTable, row++, 1, 1, 3);
    lblWhere = NewLabel(QStringLiteral("lblWhere"), QStringLiteral("Where clause:"), memWhere);
    grid->addWidget(lblWhere, row, 0, Qt::AlignTop);
    grid->addWidget(memWhere, row++, 1, 1, 3);
    lblQuery = NewLabel(QStringLiteral("lblQuery"), QStringLiteral("Query"), edtQuery);
    grid->addWidget(lblQuery, row, 0, Qt::AlignTop);
    grid->addWidget(edtQuery, row++, 1, 1, 3);
    grid->addWidget(btnShowLob, row++, 1);
    grid->addWidget(NewLabel(QStringLiteral("Label1"), QStringLiteral("Lob Field: "), cbLobField), row, 0);
    grid->addWidget(cbLobField, row++, 1, 1, 3);
    grid->addWidget(NewLabel(QStringLiteral("Label6"), QStringLiteral("File Name:"), rgName), row, 0, Qt::AlignTop);
    // The name choice spans two rows: the name column's combo sits beside By Field, and the "1, 2,
    // 3 ..." label beside By Serial.
    grid->addWidget(rgName, row, 1, 2, 1);
    grid->addWidget(cbNameField, row++, 2, 1, 2);
    auto* Label7 = new QLabel(QStringLiteral("1, 2, 3 ..."), InputPanel());
    Label7->setObjectName(QStringLiteral("Label7"));
    grid->addWidget(Label7, row++, 2, 1, 2);
    grid->addWidget(NewLabel(QStringLiteral("Label2"), QStringLiteral("File Extension:"), rgExt), row, 0, Qt::AlignTop);
    // The extension choice uses the same two-row pairing: the extension column beside By Field and
    // the custom text beside Custom.
    grid->addWidget(rgExt, row, 1, 2, 1);
    grid->addWidget(cbExtField, row++, 2, 1, 2);
    grid->addWidget(edtExt, row++, 2, 1, 2);
    grid->addWidget(NewLabel(QStringLiteral("Label3"), QStringLiteral("Save To: "), deSaveTo), row, 0);
    grid->addWidget(deSaveTo, row++, 1, 1, 3);
    grid->addWidget(NewLabel(QStringLiteral("Label5"), QStringLiteral("Sub Folders:"), rgSubFolders), row, 0,
                    Qt::AlignTop);
    // Three rows for the three sub folder kinds: nothing beside Do Not Create, the count and
    // "Files" beside Create Per, and the column beside Create By Field.
    grid->addWidget(rgSubFolders, row, 1, 3, 1);
    grid->addWidget(seSubCount, row + 1, 2);
    auto* Label4 = new QLabel(QStringLiteral("Files"), InputPanel());
    Label4->setObjectName(QStringLiteral("Label4"));
    grid->addWidget(Label4, row + 1, 3);
    grid->addWidget(cbSubFolderField, row + 2, 2, 1, 2);
    LayOutButtons({btnExport, btnStop, btnSave});
    FinishLayout();
    // The query editor starts hidden while the table inputs show; rgFromTypeClick swaps them.
    lblQuery->hide();
    edtQuery->hide();

    SetSchemaTableCombos(cbbSchema, cbTable);
    On(rgFromType, &TRadioGroup::Clicked, [this] { rgFromTypeClick(); });
    On(rgExt, &TRadioGroup::Clicked, [this] { rgExtClick(); });
    On(btnShowLob, &QPushButton::clicked, [this] { btnShowLobClick(); });
    On(btnExport, &QPushButton::clicked, [this] { btnExportClick(); });
    On(btnStop, &QPushButton::clicked, [this] { btnStopClick(); });
    On(btnSave, &QPushButton::clicked, [this] { btnSaveClick(); });

    BindTask(FSession.get(), FExecutor.get(), btnStop, {btnExport, btnSave});
}

TLobExportForm::~TLobExportForm() = default;

void TLobExportForm::ClearLobFieldText()
{
    // Leaves the items in place and only deselects them.
    cbLobField->setCurrentIndex(-1);
}

void TLobExportForm::FillFieldLists(const TFieldTypesInfo& fields)
{
    // Only large-object columns are offered for the value. The name, extension and sub folder
    // combos get every column when the UseLobValueAsName setting is on, and the other columns when
    // it is off.
    FillFieldCombo(cbLobField, fields.LobFields());
    const QStringList names = TQuenmarelSettings::UseLobValueAsName ? fields.AllFields() : fields.OtherFields();
    FillFieldCombo(cbExtField, names);
    FillFieldCombo(cbNameField, names);
    FillFieldCombo(cbSubFolderField, names);
}

void TLobExportForm::cbTableChange()
{
    // A blank table name reads no columns and leaves the combos as they are.
    if (cbTable->currentText().trimmed().isEmpty())
        return;
    FillFieldLists(ChosenTableFields());
    // The combo only offers the catalogue's own names.
    if (cbNameField->count() == 0)
        FillFieldsFromQuery(Dictionary().GetCatalogueSelectAllSql(cbbSchema->currentText(), cbTable->currentText()));
}

void TLobExportForm::FillFieldsFromQuery(const QString& sql)
{
    // The large-object, name and extension combos are emptied first, so a load that throws leaves
    // those three empty rather than holding an earlier table's columns.
    cbLobField->clear();
    cbNameField->clear();
    cbExtField->clear();
    TQueryFieldTypesInfo fields;
    fields.SetConnection(Services().DBFactory->GetConnection());
    fields.LoadFromSql(sql);
    FillFieldLists(fields);
}

QString TLobExportForm::GetQueryText() const
{
    return TLobExportFormValues::QueryText(edtQuery->text());
}

void TLobExportForm::rgFromTypeClick()
{
    const bool queryMode = rgFromType->ItemIndex() == static_cast<int>(TExportFromType::Query);
    for (QWidget* control : {static_cast<QWidget*>(lblSchema), static_cast<QWidget*>(lblTable),
                             static_cast<QWidget*>(lblWhere), static_cast<QWidget*>(cbbSchema),
                             static_cast<QWidget*>(cbTable), static_cast<QWidget*>(memWhere)})
        control->setVisible(!queryMode);
    lblQuery->setVisible(queryMode);
    edtQuery->setVisible(queryMode);
    // In query mode the column combos are emptied until Show Lob Field reads the query; going back
    // to table mode refills them from the chosen table.
    if (queryMode) {
        for (QComboBox* combo : {cbLobField, cbNameField, cbExtField, cbSubFolderField})
            combo->clear();
    } else {
        cbTableChange();
    }
}

void TLobExportForm::rgExtClick()
{
    edtExt->setEnabled(rgExt->ItemIndex() == 1);
}

void TLobExportForm::btnShowLobClick()
{
    // An empty query reads nothing; in table mode the chosen table's columns are read again.
    if (rgFromType->ItemIndex() == static_cast<int>(TExportFromType::Query)) {
        if (!edtQuery->text().trimmed().isEmpty())
            FillFieldsFromQuery(GetQueryText());
    } else {
        cbTableChange();
    }
}

TLobExportFormValues TLobExportForm::Values() const
{
    TLobExportFormValues values;
    // Each radio index is cast to its enum as it stands, so the item order set in the constructor
    // decides what each choice means.
    values.FromType = static_cast<TExportFromType>(rgFromType->ItemIndex());
    const bool tableMode = values.FromType == TExportFromType::Table;
    // A query's columns are looked up by the names it gives them.
    const auto field = [&](const QComboBox* combo) {
        return tableMode ? StoredName(combo, TPickedNames::TKind::Column) : combo->currentText();
    };
    values.Schema = StoredName(cbbSchema, TPickedNames::TKind::Schema);
    values.Table = StoredName(cbTable, TPickedNames::TKind::Table);
    values.Where = memWhere->toPlainText();
    values.QueryEditorText = edtQuery->text();
    values.LobField = field(cbLobField);
    values.NameType = static_cast<TExportNameType>(rgName->ItemIndex());
    values.NameField = field(cbNameField);
    values.ExtType = static_cast<TExportExtType>(rgExt->ItemIndex());
    values.ExtField = field(cbExtField);
    values.Ext = edtExt->text();
    values.SaveTo = deSaveTo->FileName();
    values.SubFolderCreateType = static_cast<TSubFolderCreateType>(rgSubFolders->ItemIndex());
    values.SubCount = seSubCount->value();
    values.SubField = field(cbSubFolderField);
    return values;
}

void TLobExportForm::FormToSession()
{
    Values().ToSession(*FSession);
}

void TLobExportForm::SessionToForm()
{
    const TLobExportSession& session = *FSession;
    // Order matters here. The source type is set and applied first, so the right inputs show. The
    // column combos are then filled, from the query, or by picking the schema, refreshing its
    // tables, picking the table and reading its columns. Only then is a column selected in them,
    // since a column can be selected only once the combos hold items.
    rgFromType->SetItemIndex(static_cast<int>(session.FromType));
    rgFromTypeClick();
    const bool queryMode = session.FromType == TExportFromType::Query;
    if (queryMode) {
        edtQuery->setText(session.Query);
        if (!session.Query.trimmed().isEmpty())
            FillFieldsFromQuery(GetQueryText());
    } else {
        SelectStored(cbbSchema, TPickedNames::TKind::Schema, session.Schema);
        if (!cbbSchema->currentText().isEmpty())
            cbbSchemaChange();
        SelectStored(cbTable, TPickedNames::TKind::Table, session.Table);
        cbTableChange();
        memWhere->setPlainText(session.Where);
    }
    // Query columns are matched as plain text through SelectOrClear and table columns through
    // their stored names, the same split that Values makes when it reads them back.
    const auto selectField = [&](QComboBox* combo, const QString& field) {
        if (queryMode)
            SelectOrClear(combo, field);
        else
            SelectStored(combo, TPickedNames::TKind::Column, field);
    };
    selectField(cbLobField, session.LobField);
    rgName->SetItemIndex(static_cast<int>(session.NameType));
    selectField(cbNameField, session.NameField);
    rgExt->SetItemIndex(static_cast<int>(session.ExtType));
    selectField(cbExtField, session.ExtField);
    // Applied after the extension type is set, so the custom text box is enabled only for Custom.
    rgExtClick();
    edtExt->setText(session.Ext);
    // The session's unload folder fills the Save To box, which Values reads back as SaveTo.
    deSaveTo->SetFileName(session.UnloadFolder);
    rgSubFolders->SetItemIndex(static_cast<int>(session.SubFolderCreateType));
    seSubCount->setValue(session.SubCount);
    selectField(cbSubFolderField, session.SubField);
}

bool TLobExportForm::Validate()
{
    // Checks the same values that saving the task would write; btnExportClick starts the export
    // only when this returns true.
    return ShowValidation(Values().Validate());
}

void TLobExportForm::btnExportClick()
{
    if (Validate())
        RunExport();
}

void TLobExportForm::btnStopClick()
{
    StopRun();
}

void TLobExportForm::btnSaveClick()
{
    SaveTask();
}

