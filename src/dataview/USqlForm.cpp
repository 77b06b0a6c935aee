/*
 * A query window: an SQL editor above a result area that shows either a grid of rows or a message
 * pane. Running lets TSqlRunRules decide whether the text is a query opened in FDataSetSql or a
 * script run by FScriptSql; the script writes into the same data set, so both paths can end in the
 * grid. The grid reads FDataSetSql through FDsQuery and TDBGridModel, and the grid's and model's
 * current rows are kept in step both ways. Column kinds chosen after each open decide which cells
 * get editor buttons or open a picture editor.
 */
#include "USqlForm.h"

#include "Pharostine.h"
#include "UBinaryEditor.h"
#include "UDBGridModel.h"
#include "UDBNavigator.h"
#include "USqlGridDelegate.h"
#include "UStringEditor.h"
#include "app/UQuenmarel.h"
#include "base/UAppException.h"
#include "base/UException.h"
#include "base/UFileUtil.h"
#include "base/UPrompter.h"
#include "base/UTextCodec.h"
#include "widgets/UUIUtil.h"
#include "db/UDBObjectFactory.h"
#include "platform/dac/UDataSource.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "widgets/UQsci.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSaveFile>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int RowHeight = 22;

// The row indicator: the current row is marked by the data set's state.
class TRowIndicator : public QHeaderView {
public:
    TRowIndicator(TDBGridModel* model, QWidget* parent) : QHeaderView(Qt::Vertical, parent), FModel(model)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setDefaultSectionSize(RowHeight);
        setMinimumWidth(18);
        // Repaints whenever the current row moves or data changes, so the mark follows the data
        // set's state.
        connect(model, &TDBGridModel::currentRowChanged, viewport(), qOverload<>(&QWidget::update));
        connect(model, &QAbstractItemModel::dataChanged, viewport(), qOverload<>(&QWidget::update));
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        // Only the current row carries a mark: "*" while inserting, "I" while editing, and a
        // right-pointing triangle otherwise, also when there is no data source.
        if (logicalIndex != FModel->CurrentRow())
            return;
        const TDataSource* source = FModel->DataSource();
        const TDataSetState state = source ? source->State() : dsInactive;
        const QString mark = state == dsInsert ? QStringLiteral("*")
                             : state == dsEdit ? QStringLiteral("I")
                                               : QStringLiteral("\u25B6");
        painter->save();
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, mark);
        painter->restore();
    }

private:
    TDBGridModel* FModel;
};

// Restores the cursor however a run ends.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TSqlForm::TSqlForm(QWidget* parent, TUniConnection* connection) : QWidget(parent)
{
    setObjectName(QStringLiteral("SqlForm"));
    setWindowTitle(QStringLiteral("Query"));

    FDataSetSql = std::make_unique<TUniQuery>();
    // Set to fetch 15 rows at a time, with FetchAll off.
    FDataSetSql->SetFetchRows(15);
    FDataSetSql->SpecificOptions().SetValue(QStringLiteral("FetchAll"), QStringLiteral("False"));
    // A failed apply of a row is reported and then aborted, which leaves the row as typed.
    FDataSetSql->SetOnUpdateError([this](TUniDataSet*, const Exception& error, TUpdateKind, TUpdateAction& action) {
        DataSetSqlOnUpdateError(error);
        action = uaAbort;
    });
    FScriptSql = std::make_unique<TUniScript>();
    // Sharing the data set lets actRunSqlExecute show a script's result rows in the same grid as a
    // query's.
    FScriptSql->SetDataSet(FDataSetSql.get());
    // Errors during the script go to ScriptSqlError, which aborts the script.
    FScriptSql->SetOnError([this](TUniScript*, const Exception& error, const QString&, TErrorAction& action) {
        ScriptSqlError(error, action);
    });
    FDsQuery = std::make_unique<TDataSource>();
    FDsQuery->SetDataSet(FDataSetSql.get());

    // The layout must come first: BuildActions wires the toolbar buttons and BindGrid wires the
    // grid that BuildLayout creates.
    BuildLayout();
    BuildActions();
    BindGrid();

    if (!connection) {
        // With no connection given, the application factory's connection is used when there is
        // one; otherwise the data sets get null.
        if (TApp::HasInstance() && TQuenmarel::GetApp()->GetDBObjectFactory())
            connection = TQuenmarel::GetApp()->GetDBObjectFactory()->GetConnection();
    }
    SetConnection(connection);
    // The editors are made last and are the first things the destructor drops.
    FStringEditor = std::make_unique<TStringEditor>(this);
    FBinaryEditor = std::make_unique<TBinaryEditor>(this);
    FLobEditor = std::make_unique<TPharostine>(this);
}

TSqlForm::~TSqlForm()
{
    // The editors and the grid let go of the data source before it goes.
    FStringEditor.reset();
    FBinaryEditor.reset();
    FLobEditor.reset();
    FModel->SetDataSource(nullptr);
    dbnvgr1->SetDataSource(nullptr);
    FDataSetSql->Close();
}

void TSqlForm::SetConnection(TUniConnection* connection)
{
    FDataSetSql->SetConnection(connection);
    FScriptSql->SetConnection(connection);
}

void TSqlForm::BuildLayout()
{
    edtSql = new QsciScintilla;
    edtSql->setObjectName(QStringLiteral("edtSql"));
    edtSql->setAccessibleName(QStringLiteral("SQL"));
    SynSQLSyn1 = new QsciLexerSQL(edtSql);
    SynSQLSyn1->setObjectName(QStringLiteral("SynSQLSyn1"));
    // The lexer's font wins over the editor's.
    SynSQLSyn1->setDefaultFont(QFont(QStringLiteral("Courier New"), 10));
    SynSQLSyn1->setFont(QFont(QStringLiteral("Courier New"), 10));
    edtSql->setLexer(SynSQLSyn1);
    edtSql->setUtf8(true);
    edtSql->setMinimumHeight(60);

    ToolBar1 = new QToolBar;
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // Each button goes onto ToolBar1; its accessible name is the hint, or the text when the hint
    // is empty, as for Clear and Run.
    const auto button = [this](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton;
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAccessibleName(hint.isEmpty() ? text : hint);
        ToolBar1->addWidget(b);
        return b;
    };
    tbLoad = button("tbLoad", QStringLiteral("Open"), QStringLiteral("Open Sql File"));
    tbSave = button("tbSave", QStringLiteral("Save"), QStringLiteral("Save Sql"));
    btnWrap = button("btnWrap", QStringLiteral("Wrap"), QStringLiteral("Word Wrap"));
    btnWrap->setCheckable(true);
    // Clear and Run later take their text, hint and click from the actions set in BuildActions.
    tbClear = button("tbClear", QStringLiteral("Clear"), QString());
    tbRun = button("tbRun", QStringLiteral("Run"), QString());

    dbnvgr1 = new TDBNavigator;
    dbnvgr1->SetDataSource(FDsQuery.get());
    FModel = new TDBGridModel(this);
    FModel->SetDataSource(FDsQuery.get());
    grdData = new QTableView;
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setAccessibleName(QStringLiteral("Rows"));
    // The header is given the model here, before setModel, so that its repaint connections are in
    // place once the grid shows rows.
    grdData->setVerticalHeader(new TRowIndicator(FModel, grdData));
    grdData->setModel(FModel);
    grdData->setSortingEnabled(false);
    grdData->setShowGrid(true);
    grdData->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdData->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on a double-click, the edit key or any typed key; sorting and header clicks
    // are off, so the rows stay in the data set's order.
    grdData->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    grdData->horizontalHeader()->setSectionsClickable(false);
    pnlGrid = new QWidget;
    pnlGrid->setObjectName(QStringLiteral("pnlGrid"));
    auto* gridLayout = new QVBoxLayout(pnlGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(dbnvgr1);
    gridLayout->addWidget(grdData, 1);

    memInfo = new QPlainTextEdit;
    memInfo->setObjectName(QStringLiteral("memInfo"));
    memInfo->setAccessibleName(QStringLiteral("Messages"));
    memInfo->setReadOnly(true);
    memInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pnlInfo = new QWidget;
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    auto* infoLayout = new QVBoxLayout(pnlInfo);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->addWidget(memInfo);
    // The message pane starts hidden; ShowGrid and ShowInfo switch between it and the grid.
    pnlInfo->hide();

    auto* results = new QWidget;
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    resultsLayout->addWidget(pnlGrid);
    resultsLayout->addWidget(pnlInfo);

    Splitter1 = new QSplitter(Qt::Vertical);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(edtSql);
    Splitter1->addWidget(results);
    // Extra height goes to the results; the editor starts at 150 pixels and the results at 400.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({150, 400});

    SqlStatusBar = new QStatusBar;
    SqlStatusBar->setObjectName(QStringLiteral("SqlStatusBar"));
    SqlStatusBar->setSizeGripEnabled(false);
    SqlStatusPanel = new QLabel;
    SqlStatusPanel->setObjectName(QStringLiteral("SqlStatusPanel"));
    SqlStatusPanel->setFixedWidth(50);
    SqlStatusBar->addWidget(SqlStatusPanel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(SqlStatusBar);
}

void TSqlForm::BuildActions()
{
    const auto make = [this](const char* name, const QString& text, const QString& hint,
                             QList<QKeySequence> keys, std::function<void()> handler) {
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(hint.isEmpty() ? text : hint);
        action->setShortcuts(keys);
        // With WidgetWithChildrenShortcut, the keys fire only while focus is inside this form, so
        // several query forms can use the same shortcuts.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, GuardedSlot(std::move(handler)));
        return action;
    };
    // F8 and F5 both run the SQL; the toolbar's Run button shares this action.
    actRunSql = make("actRunSql", QStringLiteral("Run"), QStringLiteral("Execute"),
                     {QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)}, [this] { actRunSqlExecute(); });
    actClear = make("actClear", QStringLiteral("Clear"), QStringLiteral("Clear Text"), {},
                    [this] { actClearExecute(); });
    tbRun->setDefaultAction(actRunSql);
    tbClear->setDefaultAction(actClear);

    using S = QsciScintilla;
    using P = QPlainTextEdit;
    // The edit actions work on whichever editor holds focus, the SQL editor or the message pane
    // (see EditFocused).
    EditCut1 = make("EditCut1", QStringLiteral("Cu&t"), QString(), {QKeySequence(Qt::CTRL | Qt::Key_X)},
                    [this] { EditFocused([](S* e) { e->cut(); }, [](P* e) { e->cut(); }); });
    EditCopy1 = make("EditCopy1", QStringLiteral("&Copy"), QString(), {QKeySequence(Qt::CTRL | Qt::Key_C)},
                     [this] { EditFocused([](S* e) { e->copy(); }, [](P* e) { e->copy(); }); });
    EditPaste1 = make("EditPaste1", QStringLiteral("&Paste"), QString(), {QKeySequence(Qt::CTRL | Qt::Key_V)},
                      [this] { EditFocused([](S* e) { e->paste(); }, [](P* e) { e->paste(); }); });
    EditSelectAll1 = make("EditSelectAll1", QStringLiteral("Select &All"), QString(),
                          {QKeySequence(Qt::CTRL | Qt::Key_A)},
                          [this] { EditFocused([](S* e) { e->selectAll(); }, [](P* e) { e->selectAll(); }); });
    EditUndo1 = make("EditUndo1", QStringLiteral("&Undo"), QString(), {QKeySequence(Qt::CTRL | Qt::Key_Z)},
                     [this] { EditFocused([](S* e) { e->undo(); }, [](P* e) { e->undo(); }); });
    EditDelete1 = make("EditDelete1", QStringLiteral("&Delete"), QString(), {QKeySequence(Qt::Key_Delete)},
                       [this] {
                           EditFocused([](S* e) { e->removeSelectedText(); },
                                       [](P* e) { e->textCursor().removeSelectedText(); });
                       });

    connect(tbLoad, &QToolButton::clicked, this, GuardedSlot([this] { tbLoadClick(); }));
    connect(tbSave, &QToolButton::clicked, this, GuardedSlot([this] { tbSaveClick(); }));
    connect(btnWrap, &QToolButton::clicked, this, GuardedSlot([this] { btnWrapClick(); }));
}

void TSqlForm::EditFocused(void (*onScintilla)(QsciScintilla*), void (*onPlain)(QPlainTextEdit*))
{
    QWidget* focused = QApplication::focusWidget();
    // Walks up from the focused widget through its parents, so focus on a child of an editor still
    // finds that editor; the first QsciScintilla or QPlainTextEdit wins, and when there is neither
    // nothing happens.
    for (QWidget* w = focused; w; w = w->parentWidget()) {
        if (auto* editor = qobject_cast<QsciScintilla*>(w))
            return onScintilla(editor);
        if (auto* pane = qobject_cast<QPlainTextEdit*>(w))
            return onPlain(pane);
    }
}

void TSqlForm::BindGrid()
{
    // The delegate asks ColumnKind about each column. Its button callback makes the clicked cell
    // current, then opens the string editor for TextButton columns and the binary editor for any
    // other kind.
    FDelegate = new TSqlGridDelegate([this](int column) { return ColumnKind(column); },
                                     [this](const QModelIndex& cell) {
                                         grdData->setCurrentIndex(cell);
                                         if (ColumnKind(cell.column()) == TGridColumnKind::TextButton)
                                             OnTextClick();
                                         else
                                             OnBinaryClick();
                                     },
                                     grdData);
    // Without an application instance the delegate gets no LOB object factory.
    if (TApp::HasInstance())
        FDelegate->SetLobObjectFactory(TQuenmarel::GetApp()->GetLobObjectFactory());
    grdData->setItemDelegate(FDelegate);
    connect(grdData, &QTableView::clicked, this, Guarded([this](const QModelIndex& cell) { grdDataCellClick(cell); }));
    connect(grdData->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            Guarded([this](const QModelIndex& current) {
                // Only a move to another row matters here; moving between columns of the current
                // row does nothing.
                if (current.isValid() && current.row() != FModel->CurrentRow()) {
                    // Leaving a changed row posts it; a refused post keeps the row.
                    struct Sync {
                        TSqlForm* Form;
                        // Runs even when SetCurrentRow raises, so after a refused post the grid's
                        // current cell goes back to the row the model kept.
                        ~Sync() { Form->FollowCurrentRow(Form->FModel->CurrentRow()); }
                    } sync{this};
                    FModel->SetCurrentRow(current.row());
                }
            }));
    // The other direction: a row change made on the model's side moves the grid's current cell.
    connect(FModel, &TDBGridModel::currentRowChanged, this, [this](int row) { FollowCurrentRow(row); });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        // The kinds from SetupGridColumns stay while the column count is unchanged; otherwise
        // every column reads as Plain until SetupGridColumns runs again.
        if (FColumnKinds.size() != size_t(FModel->columnCount()))
            FColumnKinds.clear();
    });
}

void TSqlForm::FollowCurrentRow(int row)
{
    const QModelIndex current = grdData->currentIndex();
    // Nothing is done when there is no row (below 0) or the grid is already on it; the selection
    // signal that setCurrentIndex triggers then finds the model already on that row, so the two
    // handlers do not loop.
    if (row < 0 || (current.isValid() && current.row() == row))
        return;
    // The current column is kept; when there is none, column 0 is used.
    const QModelIndex target = FModel->index(row, current.isValid() ? current.column() : 0);
    grdData->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
}

TGridColumnKind TSqlForm::ColumnKind(int column) const
{
    // Any column outside FColumnKinds, as before the first open, reads as Plain.
    return column >= 0 && size_t(column) < FColumnKinds.size() ? FColumnKinds[size_t(column)]
                                                               : TGridColumnKind::Plain;
}

void TSqlForm::SetSqlText(const QString& sql)
{
    edtSql->setText(sql);
}

QString TSqlForm::GetSqlText() const
{
    return edtSql->text();
}

void TSqlForm::actClearExecute()
{
    edtSql->clear();
}

void TSqlForm::btnWrapClick()
{
    // Follows btnWrap's checked state: word wrap when checked, no wrap otherwise.
    edtSql->setWrapMode(btnWrap->isChecked() ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

void TSqlForm::AddInfoLine(const QString& line)
{
    memInfo->appendPlainText(line);
}

void TSqlForm::SetInfoColor(const QColor& color)
{
    QPalette palette = memInfo->palette();
    palette.setColor(QPalette::Text, color);
    // The colour applies to the whole pane, so the red set after an error colours every line in
    // it.
    memInfo->setPalette(palette);
}

void TSqlForm::ShowGrid()
{
    pnlInfo->hide();
    pnlGrid->show();
}

void TSqlForm::ShowInfo()
{
    pnlGrid->hide();
    pnlInfo->show();
}

void TSqlForm::actRunSqlExecute()
{
    // Reset so that a failed run leaves 0; otherwise it holds the milliseconds from QElapsedTimer.
    FElapsedTime = 0;
    QElapsedTimer start;
    start.start();
    const QString text = TSqlRunRules::ScriptText(edtSql->selectedText(), edtSql->text());
    SqlStatusPanel->clear();
    memInfo->clear();
    SetInfoColor(Qt::black);
    // A query opens in the grid. A failed open has already switched to the message pane, and then
    // no columns are set up and the time stays 0.
    if (TSqlRunRules::IsQueryText(text)) {
        ShowGrid();
        OpenQuery();
        if (FDataSetSql->Active()) {
            SetupGridColumns();
            FElapsedTime = double(start.elapsed());
        }
        return;
    }
    ExecuteScript();
    if (FDataSetSql->Active()) {
        // The script left its last statement's rows open in DataSetSql.
        ShowGrid();
        SetupGridColumns();
        FElapsedTime = double(start.elapsed());
        return;
    }
    FElapsedTime = double(start.elapsed());
    ShowInfo();
    // The elapsed line follows any error lines the script added.
    AddInfoLine(TSqlRunRules::ElapsedText(FElapsedTime, QLocale()));
}

void TSqlForm::OpenQuery(const std::optional<QString>& sql)
{
    // The data set is closed and its SQL emptied before the new text is set.
    FDataSetSql->Close();
    FDataSetSql->SetSQL(QString());
    // TSqlRunRules::QueryText chooses the text from the explicit sql, the selection and the whole
    // editor text.
    const QString text = TSqlRunRules::QueryText(sql, edtSql->selectedText(), edtSql->text());
    {
        TWaitCursor wait;
        // Grid painting is held during the open and turned back on after the catch, also when the
        // open failed.
        grdData->setUpdatesEnabled(false);
        try {
            FDataSetSql->SetSQL(text);
            FDataSetSql->Open();
        } catch (const Exception& error) {
            ShowInfo();
            AddInfoLine(error.Message());
            SetInfoColor(Qt::red);
        }
        grdData->setUpdatesEnabled(true);
    }
    // The caption is built from the whole editor text, even when only a selection ran.
    setWindowTitle(TSqlRunRules::QueryCaption(edtSql->text()));
}

void TSqlForm::ExecuteScript()
{
    const QString text = TSqlRunRules::ScriptText(edtSql->selectedText(), edtSql->text());
    TWaitCursor wait;
    // The message pane is shown before the run, so the error lines that ScriptSqlError writes land
    // in the visible pane.
    ShowInfo();
    FScriptSql->SetSQL(text);
    FScriptSql->Execute();
}

void TSqlForm::ScriptSqlError(const Exception& error, TErrorAction& action)
{
    AddInfoLine(error.Message());
    // A blank line separates one error from the next.
    AddInfoLine(QString());
    SetInfoColor(Qt::red);
    // eaAbort stops the script at its first error.
    action = eaAbort;
}

void TSqlForm::DataSetSqlOnUpdateError(const Exception& error)
{
    // The pane may be hidden behind the grid: the box says it too, and the
    // row stays as typed so that Post can be tried again or cancelled.
    AddInfoLine(error.Message());
    AddInfoLine(QString());
    SetInfoColor(Qt::red);
    TPrompter::Instance().Ask(error.Message(), pbOK, TPromptKind::Error, QStringLiteral("Error"));
}

void TSqlForm::SetupGridColumns()
{
    // Sized to the field count first, so ColumnKind covers every column of the new result.
    FColumnKinds.assign(size_t(FDataSetSql->FieldCount()), TGridColumnKind::Plain);
    for (int i = 0; i < FDataSetSql->FieldCount(); ++i)
        FColumnKinds[size_t(i)] = TSqlRunRules::ColumnKindOf(FDataSetSql->Fields(i)->DataType());
    QHeaderView* header = grdData->horizontalHeader();
    for (int i = 0; i < int(FColumnKinds.size()); ++i) {
        // Picture columns get the delegate's picture width plus 6 pixels; any other column wider
        // than 240 pixels is narrowed to 240, so 300 becomes 240 while 180 stays.
        if (FColumnKinds[size_t(i)] == TGridColumnKind::Picture)
            header->resizeSection(i, TSqlGridDelegate::PictureWidth + 6);
        else if (header->sectionSize(i) > 240)
            header->resizeSection(i, 240);
    }
    grdData->viewport()->update();
}

void TSqlForm::grdDataCellClick(const QModelIndex& cell)
{
    // A single click on a picture cell opens the LOB editor; text and binary cells open their
    // editors only from the delegate's button.
    if (ColumnKind(cell.column()) == TGridColumnKind::Picture)
        OpenFieldEditor(*FLobEditor, cell);
}

void TSqlForm::OnTextClick()
{
    OpenFieldEditor(*FStringEditor, grdData->currentIndex());
}

void TSqlForm::OnBinaryClick()
{
    OpenFieldEditor(*FBinaryEditor, grdData->currentIndex());
}

void TSqlForm::OpenFieldEditor(TFieldEditor& editor, const QModelIndex& cell)
{
    // An invalid cell, or a cell with no field, leaves everything as it is.
    TField* field = cell.isValid() ? FModel->FieldOf(cell.column()) : nullptr;
    if (!field)
        return;
    // The editor is bound to the data source, so the model is moved to the cell's row first.
    if (FModel->CurrentRow() != cell.row())
        FModel->SetCurrentRow(cell.row());
    editor.SetDataField(field->FieldName());
    editor.SetDataSource(FDsQuery.get());
    // A column outside the updated table (or under another alias of it) is
    // read-only even when other columns of the row can be written.
    editor.SetReadOnly(!field->CanModify());
    // The grid is disabled while the editor runs, so its current row cannot change underneath it.
    grdData->setEnabled(false);
    // The cell's own editor, open when its button was clicked while typing:
    // it would hand its old text back over the value just edited.
    const QPointer<QWidget> inPlace = grdData->indexWidget(cell);
    // The grid comes back and the editor lets go of the cell also when the
    // editor raises (a refused post among others).
    struct Restore {
        TSqlForm* Form;
        TFieldEditor& Editor;
        // The QPointer becomes null if the in-place editor is deleted in the meantime.
        QPointer<QWidget> InPlace;
        ~Restore()
        {
            Form->grdData->setEnabled(true);
            Form->FDelegate->DiscardEditor(InPlace);
            Editor.SetDataSource(nullptr);
            Editor.SetDataField(QString());
            Form->grdData->viewport()->update();
        }
    } restore{this, editor, inPlace};
    editor.Execute();
}

void TSqlForm::LoadSqlFile(const QString& fileName)
{
    // ReadRegularFile refuses FIFOs, devices and folders; the bytes are then decoded by
    // DecodeText.
    SetSqlText(DecodeText(ReadRegularFile(fileName)));
}

void TSqlForm::SaveSqlFile(const QString& fileName) const
{
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and commit then replaces fileName; the text is stored
    // as UTF-8 with its line ends unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(GetSqlText().toUtf8()) < 0 || !file.commit())
        throw FileError("write", fileName, file.errorString());
}

void TSqlForm::tbLoadClick()
{
    const QString fileName = TPrompter::Instance().OpenFileName(
        {QStringLiteral("Open Sql File"), SqlFileFilter(), QStringLiteral("sql"), QString(), QString()});
    // An empty name means the dialog was cancelled, and nothing is loaded.
    if (!fileName.isEmpty())
        LoadSqlFile(fileName);
}

void TSqlForm::tbSaveClick()
{
    const QString fileName = TPrompter::Instance().SaveFileName(
        {QStringLiteral("Save Sql"), SqlFileFilter(), QStringLiteral("sql"), QString(), QString()});
    if (!fileName.isEmpty())
        SaveSqlFile(fileName);
}

void TSqlForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Focus moves to the editor on the first show only, so later shows keep the user's focus.
    if (FFirstShow) {
        FFirstShow = false;
        FocusControlSafely(edtSql);
    }
}

void TSqlForm::closeEvent(QCloseEvent* event)
{
    // The data set is closed whenever the form closes, and the close is always accepted.
    FDataSetSql->Close();
    event->accept();
}
