/*
 * Base dialog for the large-object transfer forms. Subclasses create their controls with the New*
 * helpers on an input panel and a button row, then call FinishLayout, which stacks these over the
 * progress and log tabs in a vertical splitter. SetSchemaTableCombos must run before the schema
 * and table combos are used. Combo names are mapped to and from their stored forms through
 * TPickedNames, and typed names pass unchanged. GuardRun and reject share FRunning and
 * FClosePending, so a close during a run becomes Stop followed by a close after the run returns.
 */
#include "ULobTransferForm.h"

#include "URadioGroup.h"

#include "app/UQuenmarel.h"
#include "base/UPrompter.h"
#include "widgets/UUIUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The progress page stretches one inner widget, which holds the rows, over
// itself, and has no layout of its own. The labels' texts change at every
// progress step, and each change asks the layouts above for room; stopping
// that here keeps the tab widget, splitter and dialog from laying out and
// repainting whole at every step.
class TProgressPage : public QWidget {
public:
    QWidget* const Rows = new QWidget(this);
    QSize sizeHint() const override { return Rows->sizeHint(); }
    QSize minimumSizeHint() const override { return Rows->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The page has no layout, so Rows is sized by hand to cover it at each resize.
        Rows->setGeometry(rect());
    }
};

}  // namespace

TTransferServices TTransferServices::FromApp()
{
    TQuenmarel* app = TQuenmarel::GetApp();
    return {app->GetDBObjectFactory(), app->GetLobObjectFactory(), app->GetSessionManager()};
}

// The labels and bar are created on the progress page, but adding them to the Rows layout below
// reparents them to Rows. The input panel and button row have no parent until FinishLayout places
// them.
TLobTransferForm::TLobTransferForm(const TTransferServices& services, const QString& logTabCaption,
                                   QWidget* parent)
    : QDialog(parent),
      FSplitter(new QSplitter(Qt::Vertical, this)),
      pgcOutput(new QTabWidget()),
      tsProgress(new TProgressPage()),
      tsOutput(new QWidget()),
      lblMessage(new QLabel(tsProgress)),
      lblPercent(new QLabel(tsProgress)),
      lblNotify(new QLabel(tsProgress)),
      pbSave(new QProgressBar(tsProgress)),
      memOutput(new QPlainTextEdit(tsOutput)),
      FServices(services),
      FInputPanel(new QWidget()),
      FButtonRow(new QWidget())
{
    pgcOutput->setObjectName(QStringLiteral("pgcOutput"));
    tsProgress->setObjectName(QStringLiteral("tsProgress"));
    tsOutput->setObjectName(QStringLiteral("tsOutput"));
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    lblNotify->setObjectName(QStringLiteral("lblNotify"));
    pbSave->setObjectName(QStringLiteral("pbSave"));
    memOutput->setObjectName(QStringLiteral("memOutput"));
    pbSave->setAccessibleName(QStringLiteral("Progress"));
    memOutput->setAccessibleName(logTabCaption);
    memOutput->setReadOnly(true);
    memOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblMessage->setAlignment(Qt::AlignCenter);
    // The summary breaks into lines rather than lose its end at the edge.
    lblMessage->setWordWrap(true);
    lblNotify->setWordWrap(true);

    // The cast holds because tsProgress was created as a TProgressPage.
    auto* progressLayout = new QVBoxLayout(static_cast<TProgressPage*>(tsProgress)->Rows);
    progressLayout->addWidget(lblMessage);
    auto* barRow = new QHBoxLayout();
    barRow->addWidget(pbSave, 1);
    barRow->addWidget(lblPercent);
    progressLayout->addLayout(barRow);
    progressLayout->addWidget(lblNotify);
    progressLayout->addStretch(1);
    auto* outputLayout = new QVBoxLayout(tsOutput);
    outputLayout->setContentsMargins(0, 0, 0, 0);
    outputLayout->addWidget(memOutput);
    pgcOutput->addTab(tsProgress, QStringLiteral("Progress"));
    pgcOutput->addTab(tsOutput, logTabCaption);

    // From here the outputer drives the bar, the three labels and the log.
    FOutputer.Init(pbSave, lblMessage, lblNotify, lblPercent, memOutput);
}

void TLobTransferForm::FinishLayout()
{
    auto* top = new QWidget();
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(FInputPanel);
    topLayout->addWidget(FButtonRow);
    FSplitter->addWidget(top);
    FSplitter->addWidget(pgcOutput);
    // Neither pane can be dragged down to nothing, so the inputs and the output tabs both stay
    // visible.
    FSplitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FSplitter);
}

void TLobTransferForm::SetSchemaTableCombos(QComboBox* schemaCombo, QComboBox* tableCombo)
{
    // Both pointers are null until this runs, and FillSchemas, SelectTable, cbbSchemaChange and
    // ChosenTableFields use them without a check.
    FSchemaCombo = schemaCombo;
    FTableCombo = tableCombo;
    // activated is emitted only for a user's choice; code that changes the selection calls the
    // handlers itself.
    On(schemaCombo, &QComboBox::activated, [this] { cbbSchemaChange(); });
    On(tableCombo, &QComboBox::activated, [this] { cbTableChange(); });
}

void TLobTransferForm::LayOutButtons(const QList<QPushButton*>& buttons)
{
    auto* row = new QHBoxLayout(FButtonRow);
    row->addStretch(1);
    for (QPushButton* button : buttons)
        row->addWidget(button);
}

bool TLobTransferForm::PickedFromTheList(const QComboBox* combo)
{
    // The match is exact and case-sensitive. With an item EMP, a typed emp counts as typed, not
    // picked.
    return combo->findText(combo->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
}

QString TLobTransferForm::StoredName(const QComboBox* combo, TPickedNames::TKind kind) const
{
    const QString text = combo->currentText();
    return PickedFromTheList(combo) ? TPickedNames(*Dictionary().Helper()).Stored(kind, text) : text;
}

void TLobTransferForm::SelectStored(QComboBox* combo, TPickedNames::TKind kind, const QString& stored) const
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // A negative index means TPickedNames matched no item. SelectOrClear then tries a
    // case-insensitive match and clears the choice if that fails too.
    const qsizetype index = TPickedNames(*Dictionary().Helper()).ItemOfStored(kind, items, stored);
    if (index >= 0)
        combo->setCurrentIndex(int(index));
    else
        SelectOrClear(combo, stored);
}

TTableFieldTypesInfo TLobTransferForm::ChosenTableFields() const
{
    TTableFieldTypesInfo fields;
    fields.SetFactory(FServices.DBFactory);
    const QString table = FTableCombo->currentText();
    // A listed name is loaded from the catalogue and a typed one by LoadTable. In both cases the
    // schema is taken as the combo shows it.
    if (PickedFromTheList(FTableCombo))
        fields.LoadCatalogueTable(FSchemaCombo->currentText(), table);
    else
        fields.LoadTable(FSchemaCombo->currentText(), table);
    return fields;
}

void TLobTransferForm::FillFieldCombo(QComboBox* combo, const QStringList& fields)
{
    combo->clear();
    combo->addItems(fields);
    // For example, fields DOC and PHOTO leave DOC chosen, and an empty list leaves index -1.
    combo->setCurrentIndex(fields.isEmpty() ? -1 : 0);
}

TDBDictionary& TLobTransferForm::Dictionary() const
{
    return *FServices.DBFactory->GetDictionary();
}

QLabel* TLobTransferForm::NewLabel(const QString& name, const QString& caption, QWidget* buddy)
{
    auto* label = new QLabel(caption, FInputPanel);
    label->setObjectName(name);
    label->setBuddy(buddy);
    if (buddy->accessibleName().isEmpty())
        buddy->setAccessibleName(caption.trimmed().remove(QLatin1Char(':')));
    return label;
}

QComboBox* TLobTransferForm::NewCombo(const QString& name, bool editable)
{
    auto* combo = new QComboBox(FInputPanel);
    combo->setObjectName(name);
    combo->setEditable(editable);
    // The width follows the 16-character minimum instead of the longest item, so long names don't
    // widen the dialog.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(16);
    return combo;
}

QCheckBox* TLobTransferForm::NewCheck(const QString& name, const QString& caption)
{
    auto* check = new QCheckBox(caption, FInputPanel);
    check->setObjectName(name);
    return check;
}

TRadioGroup* TLobTransferForm::NewRadioGroup(const QString& name, const QStringList& items, int columns)
{
    auto* group = new TRadioGroup(items, columns, FInputPanel);
    group->setObjectName(name);
    // A new group has its first item chosen, so a form read before any click sees index 0.
    group->SetItemIndex(0);
    return group;
}

QPushButton* TLobTransferForm::NewButton(const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, FButtonRow);
    button->setObjectName(name);
    // Auto-default is off so that Enter in an input does not press a button of the dialog.
    button->setAutoDefault(false);
    return button;
}

void TLobTransferForm::SelectOrClear(QComboBox* combo, const QString& text)
{
    // MatchFixedString compares whole strings without regard to letter case. A miss gives -1,
    // which clears the selection.
    const int index = combo->findText(text, Qt::MatchFixedString);
    combo->setCurrentIndex(index);
    // An editable combo keeps its edit text after a deselect, so that text is emptied as well.
    if (index < 0 && combo->isEditable())
        combo->clearEditText();
}

void TLobTransferForm::FillSchemas()
{
    const TDBDictionary& dictionary = Dictionary();
    const QStringList schemas = dictionary.GetDatabases();
    const QString current = dictionary.GetCurrentDatabase();
    // The tables listed belong to the current database, whether or not SelectOrClear finds it
    // among the schemas.
    const QStringList tables = dictionary.GetTables(current);
    FSchemaCombo->clear();
    FSchemaCombo->addItems(schemas);
    SelectOrClear(FSchemaCombo, current);
    FTableCombo->clear();
    FTableCombo->addItems(tables);
    FTableCombo->setCurrentIndex(tables.isEmpty() ? -1 : 0);
    // Called directly because the fills above emit no activated.
    cbTableChange();
}

void TLobTransferForm::SelectTable(const QString& schema, const QString& table)
{
    // A combo that is still empty, as before FillSchemas, is left alone, and an empty name changes
    // nothing.
    if (!schema.isEmpty() && FSchemaCombo->count() > 0)
        SelectOrClear(FSchemaCombo, schema);
    if (!table.isEmpty() && FTableCombo->count() > 0)
        SelectOrClear(FTableCombo, table);
    // The table change runs even when nothing was selected here, so the field combos follow
    // whatever the table combo now shows.
    cbTableChange();
}

void TLobTransferForm::cbbSchemaChange()
{
    // The lob field is emptied first, so a field name from the old schema's table does not stay
    // shown.
    ClearLobFieldText();
    const QStringList tables = Dictionary().GetTables(FSchemaCombo->currentText());
    const QString typed = FTableCombo->currentText();
    FTableCombo->clear();
    FTableCombo->addItems(tables);
    // The list was replaced: a typed name stays only in an editable combo.
    const int index = FTableCombo->findText(typed);
    // For example, if EMP is shown and the new list holds EMP, EMP stays chosen. Otherwise the
    // first table is chosen, and an empty list leaves no choice.
    if (index >= 0)
        FTableCombo->setCurrentIndex(index);
    else if (!tables.isEmpty())
        FTableCombo->setCurrentIndex(0);
    cbTableChange();
}

bool TLobTransferForm::ShowValidation(const TValidationResult& result)
{
    if (!result)
        return true;
    TPrompter::Instance().ShowMessage(result->Message);
    // result->Control is looked up as an object name among the dialog's children, so it depends on
    // the setObjectName calls on the controls.
    FocusControlSafely(findChild<QWidget*>(result->Control));
    return false;
}

void TLobTransferForm::GuardRun(QPushButton* stopButton, const QList<QWidget*>& runButtons,
                                const std::function<void()>& run)
{
    // A run started while another is active returns at once without running anything.
    if (FRunning)
        return;
    // The earlier states are recorded, so a button that was disabled before the run stays disabled
    // after it.
    QList<bool> wasEnabled;
    for (QWidget* button : runButtons) {
        wasEnabled << button->isEnabled();
        button->setEnabled(false);
    }
    // The panel's children keep their own states under a disabled panel.
    FInputPanel->setEnabled(false);
    stopButton->setEnabled(true);
    FRunning = true;
    // The lambda captures by reference; it runs only inside this call, while runButtons and
    // wasEnabled are still alive.
    const auto afterRun = [&] {
        FRunning = false;
        stopButton->setEnabled(false);
        FInputPanel->setEnabled(true);
        for (int i = 0; i < runButtons.size(); ++i)
            runButtons[i]->setEnabled(wasEnabled[i]);
        // FRunning is already false here, so the reject() below takes the close path instead of
        // asking for Stop again.
        if (FClosePending) {
            FClosePending = false;
            reject();
        }
    };
    try {
        run();
    } catch (...) {
        afterRun();
        throw;
    }
    afterRun();
}

void TLobTransferForm::reject()
{
    // During a run the dialog stays open: the close is recorded and Stop is asked for, and
    // GuardRun's cleanup calls reject again once the run returns.
    if (FRunning) {
        FClosePending = true;
        StopRun();
        return;
    }
    GuardedCall([this] { CloseQuery(); });
    QDialog::reject();
}
