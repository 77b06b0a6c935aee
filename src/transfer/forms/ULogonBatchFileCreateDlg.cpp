/*
 * Builds a dialog that collects the session, log and batch file paths and shows the source and
 * target profiles taken from a TLogonBatchOptions held by the TBatchFileCreateDlg base. Execute
 * fills the profile labels, runs the dialog modally and returns FResult. OK and Create & Schedule
 * both call ApplyOptions first and do nothing more when it fails. OK then reports the batch file
 * and opens it through the shell. Schedule passes the file's absolute path to a task list form
 * that is made on first use. The Text getters and setters read and write the browse edits' file
 * names.
 */
#include "ULogonBatchFileCreateDlg.h"

#include "UBrowseFileEdit.h"
#include "UDialogLook.h"
#include "base/UAppException.h"
#include "base/UPrompter.h"
#include "platform/shell/UShellOpener.h"
#include "scheduler/forms/TaskList.h"
#include "transfer/ULogonBatchOptions.h"
#include "widgets/UUIUtil.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Filters are pairs of a description and a pattern, separated by '|'.
const QString taskFilesFilter = QStringLiteral(
    "Task files (*.ilt;*.elt)|*.ilt;*.elt|Import Lob Task (*.ilt)|*.ilt|Export Lob Task (*.elt)|*.elt|All files (*.*)|*.*");
const QString logFilesFilter = QStringLiteral("Log files (*.log)|*.log|All files (*.*)|*.*");

// Reads label's text for the browse title and makes the edit the label's buddy. The label must
// therefore already exist when this is called, which is why each label precedes its edit in the
// constructor.
TBrowseFileEdit* FileEdit(const QString& name, QLabel* label, TBrowseFileEdit::TDialogKind kind, const QString& filter,
                          const QString& defaultExt, QWidget* parent)
{
    auto* edit = new TBrowseFileEdit(parent);
    edit->setObjectName(name);
    edit->SetTitle(label->text());
    edit->SetDialogKind(kind);
    edit->SetFilter(filter, defaultExt);
    edit->setMinimumWidth(420);
    label->setBuddy(edit);
    return edit;
}

// A profile panel: the type caption above the word-wrapped option string.
QFrame* ProfilePanel(const QString& name, QLabel* type, QLabel* options, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    // Plain text keeps characters such as '<' in an option string from being read as rich text;
    // mouse selection lets the string be copied.
    options->setWordWrap(true);
    options->setTextFormat(Qt::PlainText);
    options->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(type);
    layout->addWidget(options);
    return panel;
}

}  // namespace

// The session edit passes no default extension, while the log and batch edits pass one. The
// profile labels start empty until ShowProfiles fills them.
TLogonBatchFileCreateDlg::TLogonBatchFileCreateDlg(QWidget* parent)
    : QDialog(parent),
      TBatchFileCreateDlg(std::make_unique<TLogonBatchOptions>()),
      lblSessionFile(Named(new QLabel(QStringLiteral("Session File"), this), QStringLiteral("lblSessionFile"))),
      edtSessionFile(FileEdit(QStringLiteral("edtSessionFile"), lblSessionFile, TBrowseFileEdit::dkOpen,
                              taskFilesFilter, QString(), this)),
      lblLogFile(Named(new QLabel(QStringLiteral("Log File"), this), QStringLiteral("lblLogFile"))),
      edtLogFile(FileEdit(QStringLiteral("edtLogFile"), lblLogFile, TBrowseFileEdit::dkSave, logFilesFilter,
                          QStringLiteral("log"), this)),
      lblBatchFile(Named(new QLabel(QStringLiteral("Batch File"), this), QStringLiteral("lblBatchFile"))),
      edtBatchFile(FileEdit(QStringLiteral("edtBatchFile"), lblBatchFile, TBrowseFileEdit::dkSave,
                            TBatchOptions::BatchFileFilter, TBatchOptions::BatchFileDefaultExt, this)),
      lblSourceDBType(Named(new QLabel(QString(), this), QStringLiteral("lblSourceDBType"))),
      lblSourceDBOptionString(Named(new QLabel(QString(), this), QStringLiteral("lblSourceDBOptionString"))),
      lblDestDBType(Named(new QLabel(QString(), this), QStringLiteral("lblDestDBType"))),
      lblDestDBOptionString(Named(new QLabel(QString(), this), QStringLiteral("lblDestDBOptionString"))),
      btnOK(new QPushButton(QStringLiteral("OK"), this)),
      btnCancel(new QPushButton(QStringLiteral("Cancel"), this)),
      btnScheduleTask(new QPushButton(QStringLiteral("Create && Schedule Task"), this))
{
    setObjectName(QStringLiteral("TLogonBatchFileCreateDlg"));
    // Adding the labels to the panel layouts reparents them from the dialog to their panels.
    pnlSourceDB = ProfilePanel(QStringLiteral("pnlSourceDB"), lblSourceDBType, lblSourceDBOptionString, this);
    pnlDestDB = ProfilePanel(QStringLiteral("pnlDestDB"), lblDestDBType, lblDestDBOptionString, this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnScheduleTask->setObjectName(QStringLiteral("btnScheduleTask"));
    // As the default button, OK is triggered by Enter.
    btnOK->setDefault(true);

    auto* layout = new QGridLayout(this);
    int row = 0;
    // The three label and edit pairs fill rows 0 to 2. The two profile panels take rows 3 and 4,
    // and the button row takes row 5; each of these spans both columns.
    for (const auto& [label, edit] : {std::pair{lblSessionFile, edtSessionFile}, std::pair{lblLogFile, edtLogFile},
                                      std::pair{lblBatchFile, edtBatchFile}}) {
        layout->addWidget(label, row, 0);
        layout->addWidget(edit, row++, 1);
    }
    layout->addWidget(pnlSourceDB, row++, 0, 1, 2);
    layout->addWidget(pnlDestDB, row++, 0, 1, 2);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(btnScheduleTask);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons, row, 0, 1, 2);
    ApplyDialogLook(this, QStringLiteral("Create Batch File"));

    connect(btnOK, &QPushButton::clicked, this, Guarded([this] { btnOKClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, Guarded([this] { btnCancelClick(); }));
    connect(btnScheduleTask, &QPushButton::clicked, this, Guarded([this] { btnScheduleTaskClick(); }));
}

// The cast holds because the constructor hands the base a TLogonBatchOptions, which Options()
// returns.
TLogonBatchOptions& TLogonBatchFileCreateDlg::LogonOptions() const
{
    return static_cast<TLogonBatchOptions&>(Options());
}

bool TLogonBatchFileCreateDlg::Execute()
{
    // The profiles are refreshed from the options on every call, before the modal loop starts.
    ShowProfiles();
    exec();
    // FResult is set by the button handlers: true after OK or scheduling, false after Cancel.
    return FResult;
}

void TLogonBatchFileCreateDlg::ShowProfiles()
{
    const TLogonBatchOptions& options = LogonOptions();
    const QString sourceType = options.SourceTypeCaption();
    // An empty caption leaves the label's earlier text in place. The option strings below are
    // always replaced, even when they are empty.
    if (!sourceType.isEmpty())
        lblSourceDBType->setText(sourceType);
    const QString targetType = options.TargetTypeCaption();
    if (!targetType.isEmpty())
        lblDestDBType->setText(targetType);
    lblSourceDBOptionString->setText(options.SourceOptionString());
    lblDestDBOptionString->setText(options.TargetOptionString());
}

void TLogonBatchFileCreateDlg::btnOKClick()
{
    // When ApplyOptions returns false, the dialog stays open and FResult is left unchanged.
    if (!ApplyOptions())
        return;
    const QString batchFile = Options().BatchFile;
    TPrompter::Instance().ShowMessage(QStringLiteral("File ") + batchFile + QStringLiteral(" Created."));
    FResult = true;
    // Shown for reading in the desktop's editor; never run from here.
    TShellOpener::Instance().OpenDocument(batchFile);
    accept();
}

void TLogonBatchFileCreateDlg::btnScheduleTaskClick()
{
    if (!ApplyOptions())
        return;
    // The list is made only now, so that writing a script never depends on
    // reaching the task service; when it cannot be reached, the raise shows
    // why and the script stays written.
    if (FTaskList == nullptr)
        FTaskList = new TTaskListForm(this);
    // QFileInfo resolves a relative batch path against the current directory now, so the task gets
    // a full path.
    FTaskList->ScheduleProgram(QFileInfo(Options().BatchFile).absoluteFilePath());
    FTaskList->exec();
    // FResult becomes true once the task list closes, whatever was done in it.
    FResult = true;
    accept();
}

void TLogonBatchFileCreateDlg::btnCancelClick()
{
    FResult = false;
    reject();
}

QString TLogonBatchFileCreateDlg::SessionFileText() const
{
    return edtSessionFile->FileName();
}

QString TLogonBatchFileCreateDlg::LogFileText() const
{
    return edtLogFile->FileName();
}

QString TLogonBatchFileCreateDlg::BatchFileText() const
{
    return edtBatchFile->FileName();
}

void TLogonBatchFileCreateDlg::SetSessionFileText(const QString& text)
{
    edtSessionFile->SetFileName(text);
}

void TLogonBatchFileCreateDlg::SetLogFileText(const QString& text)
{
    edtLogFile->SetFileName(text);
}

void TLogonBatchFileCreateDlg::SetBatchFileText(const QString& text)
{
    edtBatchFile->SetFileName(text);
}

void TLogonBatchFileCreateDlg::SetSessionFileCaption(const QString& caption)
{
    // The label and the browse dialog title are kept the same.
    lblSessionFile->setText(caption);
    edtSessionFile->SetTitle(caption);
}
