/*
 * The MySQL logon dialog, built in code, with a MySQL tab for server, port, account and database
 * and an SSH tab for a tunnel. OptionToControls and ControlsToOption copy values between these
 * controls and the logon option object. TestConnect writes the controls to the option, applies it
 * to the connection and connects, and the database drop-down uses this to fill its list from the
 * server. After a connect that names no database, the first non-system database is chosen.
 */
#include "UMysqlLogonForm.h"

#include "base/UAppException.h"
#include "base/UPrompter.h"
#include "base/UStringUtil.h"
#include "widgets/UDropDownComboBox.h"
#include "widgets/UUIUtil.h"
#include "db/UDBObjectFactory.h"
#include "db/UMysqlDBDictionary.h"
#include "db/UMysqlDBLogonOption.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Used by the port box when it is created and again by SetDefaults.
const int defaultPort = 3306;
const int defaultSSHPort = 22;

// A label of the form's layout, the buddy of its field.
QLabel* Caption(QWidget* parent, const char* name, const QString& text, QWidget* buddy)
{
    return Named(BuddyLabel(text, buddy, parent), name);
}

QLineEdit* PasswordEdit(QWidget* parent, const char* name)
{
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    return edit;
}

// The range 0 to 65535 covers every TCP port number.
QSpinBox* PortEdit(QWidget* parent, const char* name, int value)
{
    auto* edit = Named(new QSpinBox(parent), name);
    edit->setRange(0, 65535);
    edit->setValue(value);
    return edit;
}

// The server's own databases, passed over by ChooseDefaultDatabase when any other exists.
const QStringList systemDatabases = {QStringLiteral("information_schema"), QStringLiteral("performance_schema"),
                                     QStringLiteral("mysql")};

}  // namespace

TMysqlLogonForm::TMysqlLogonForm(TComponent* owner) : TDBLogonDialog(owner)
{
    setObjectName(QStringLiteral("MysqlLogonForm"));
    BuildLayout();
}

void TMysqlLogonForm::BuildLayout()
{
    auto* recent = Named(new QComboBox(this), "cbbRecentDatabases");
    recent->setEditable(false);
    Label2 = Caption(this, "Label2", QStringLiteral("Recent Databases"), recent);

    pgc1 = Named(new QTabWidget(this), "pgc1");
    tsMysql = Named(new QWidget, "tsMysql");
    auto* pnMysql = Named(new QWidget(tsMysql), "pnMysql");
    edServer = Named(new QLineEdit(QStringLiteral("localhost"), pnMysql), "edServer");
    edPort = PortEdit(pnMysql, "edPort", defaultPort);
    // The box has no arrows, so the port is typed.
    edPort->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edUsername = Named(new QLineEdit(pnMysql), "edUsername");
    edPassword = PasswordEdit(pnMysql, "edPassword");
    chkSavePassword = Named(new QCheckBox(QStringLiteral("Save Password"), pnMysql), "chkSavePassword");
    cbbDatabase = Named(new TDropDownComboBox(pnMysql), "cbbDatabase");
    // Editable, so a database that is not in the list can still be typed.
    cbbDatabase->setEditable(true);
    chkUseUnicode = Named(new QCheckBox(QStringLiteral("Use Unicode"), pnMysql), "chkUseUnicode");
    chkUseUnicode->setChecked(true);
    auto* mysqlLayout = new QFormLayout(pnMysql);
    mysqlLayout->addRow(Caption(pnMysql, "lbServer", QStringLiteral("MySQL Host Address"), edServer), edServer);
    mysqlLayout->addRow(Caption(pnMysql, "lbPort", QStringLiteral("Port"), edPort), edPort);
    mysqlLayout->addRow(Caption(pnMysql, "lbUsername", QStringLiteral("Username"), edUsername), edUsername);
    mysqlLayout->addRow(Caption(pnMysql, "lbPassword", QStringLiteral("Password"), edPassword), edPassword);
    mysqlLayout->addRow(QString(), chkSavePassword);
    mysqlLayout->addRow(Caption(pnMysql, "lbDatabase", QStringLiteral("Database"), cbbDatabase), cbbDatabase);
    mysqlLayout->addRow(QString(), chkUseUnicode);
    (new QVBoxLayout(tsMysql))->addWidget(pnMysql);
    pgc1->addTab(tsMysql, QStringLiteral("MySQL"));

    tsSSH = Named(new QWidget, "tsSSH");
    auto* pnSSH = Named(new QWidget(tsSSH), "pnSSH");
    chkUseSSH = Named(new QCheckBox(QStringLiteral("Use SSH Tunneling"), pnSSH), "chkUseSSH");
    edSSHHost = Named(new QLineEdit(pnSSH), "edSSHHost");
    seSSHPort = PortEdit(pnSSH, "seSSHPort", defaultSSHPort);
    edSSHUserName = Named(new QLineEdit(pnSSH), "edSSHUserName");
    edSSHPassword = PasswordEdit(pnSSH, "edSSHPassword");
    chkSSHSavePassword = Named(new QCheckBox(QStringLiteral("Save Password"), pnSSH), "chkSSHSavePassword");
    auto* sshLayout = new QFormLayout(pnSSH);
    sshLayout->addRow(chkUseSSH);
    sshLayout->addRow(Caption(pnSSH, "Label4", QStringLiteral("SSH Host Address"), edSSHHost), edSSHHost);
    sshLayout->addRow(Caption(pnSSH, "Label5", QStringLiteral("SSH Port"), seSSHPort), seSSHPort);
    sshLayout->addRow(Caption(pnSSH, "Label6", QStringLiteral("User name"), edSSHUserName), edSSHUserName);
    sshLayout->addRow(Caption(pnSSH, "Label1", QStringLiteral("Password"), edSSHPassword), edSSHPassword);
    sshLayout->addRow(QString(), chkSSHSavePassword);
    (new QVBoxLayout(tsSSH))->addWidget(pnSSH);
    pgc1->addTab(tsSSH, QStringLiteral("SSH"));
    pgc1->setCurrentWidget(tsMysql);

    auto* status = Named(new QLabel(QStringLiteral("Not Connected"), this), "lblConnect");
    auto* help = Named(new QPushButton(QStringLiteral("Help"), this), "btnHelp");
    // Help never becomes the default button, so Enter presses Connect.
    help->setAutoDefault(false);
    auto* connectButton = Named(new QPushButton(QStringLiteral("Connect"), this), "btnConnect");
    connectButton->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(Label2);
    top->addWidget(recent, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status, 1);
    bottom->addWidget(help);
    bottom->addWidget(connectButton);
    // Recent profiles sit on top, the tabs take the spare height, and the status and buttons sit
    // at the bottom.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pgc1, 1);
    layout->addLayout(bottom);

    connect(chkUseSSH, &QCheckBox::clicked, this, Guarded([this](bool) { chkUseSSHClick(); }));
    // Opening the drop-down is what loads the database list from the server.
    connect(cbbDatabase, &TDropDownComboBox::dropDown, this, Guarded([this] { cbbDatabaseDropDown(); }));

    const QSize hint = sizeHint();
    // The dialog is at least 394 by 373, larger when the size hint asks for it, and cannot be
    // resized.
    setFixedSize(qMax(394, hint.width()), qMax(373, hint.height()));
}

void TMysqlLogonForm::OnConnectionSet()
{
    // A filled recent profile wins; the defaults are set only when there is none.
    if (!FillRecentProfiles())
        SetDefaults();
}

void TMysqlLogonForm::SetDefaults()
{
    edUsername->setText(QStringLiteral("root"));
    edPassword->clear();
    edServer->setText(QStringLiteral("localhost"));
    cbbDatabase->setEditText(QString());
    edPort->setValue(defaultPort);
    chkUseUnicode->setChecked(true);
}

void TMysqlLogonForm::OptionToControls()
{
    const auto& option = static_cast<const TMysqlDBLogonOption&>(*FLogonOption);
    const TSSHConnectionOption& ssh = *option.SSHConnectionOption();
    edUsername->setText(option.Username);
    edPassword->setText(option.Password);
    chkSavePassword->setChecked(option.SavePassword);
    edServer->setText(option.Server);
    cbbDatabase->setEditText(option.Database);
    // The option keeps the port as text, so text that is not a number becomes port 0.
    edPort->setValue(option.Port.toInt());
    chkUseUnicode->setChecked(option.UseUnicodeFlag());
    // Read before setChecked, because clicked fires only on a user click. The SSH fields are
    // therefore updated by hand, and only when the check state changes.
    const bool sshChanged = chkUseSSH->isChecked() != option.UseSSH;
    chkUseSSH->setChecked(option.UseSSH);
    edSSHHost->setText(ssh.SSHHost);
    seSSHPort->setValue(ssh.SSHPort);
    edSSHUserName->setText(ssh.SSHUserName);
    edSSHPassword->setText(ssh.SSHPassword);
    chkSSHSavePassword->setChecked(ssh.SSHSavePassword);
    if (sshChanged)
        chkUseSSHClick();
}

void TMysqlLogonForm::ControlsToOption()
{
    auto& option = static_cast<TMysqlDBLogonOption&>(*FLogonOption);
    TSSHConnectionOption& ssh = *option.SSHConnectionOption();
    // Every text is trimmed, passwords included, so spaces at either end of a password are not
    // kept.
    option.Username = TrimText(edUsername->text());
    option.Password = TrimText(edPassword->text());
    option.SavePassword = chkSavePassword->isChecked();
    option.Server = TrimText(edServer->text());
    option.Database = TrimText(cbbDatabase->currentText());
    option.Port = QString::number(edPort->value());
    // UseUnicode is kept as the text "True" or "False".
    option.UseUnicode = chkUseUnicode->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    option.UseSSH = chkUseSSH->isChecked();
    // The SSH fields are written even when tunneling is off.
    ssh.SSHHost = TrimText(edSSHHost->text());
    ssh.SSHPort = seSSHPort->value();
    ssh.SSHUserName = TrimText(edSSHUserName->text());
    ssh.SSHPassword = TrimText(edSSHPassword->text());
    ssh.SSHSavePassword = chkSSHSavePassword->isChecked();
}

bool TMysqlLogonForm::CheckInput()
{
    // Without SSH nothing is required here.
    if (!chkUseSSH->isChecked())
        return true;
    const struct {
        QLineEdit* edit;
        const char* message;
    } checks[] = {
        {edSSHHost, "Please input SSH Host Address."},
        {edSSHUserName, "Please input SSH Username."},
        {edSSHPassword, "Please input SSH Password."},
    };
    // Fields are checked in the order host, user name, password. The first blank one is reported,
    // its tab is shown and the field is focused, and the check stops there.
    for (const auto& check : checks) {
        if (TrimText(check.edit->text()).isEmpty()) {
            TPrompter::Instance().ShowMessage(QLatin1String(check.message));
            pgc1->setCurrentWidget(tsSSH);
            FocusControlSafely(check.edit);
            return false;
        }
    }
    return true;
}

void TMysqlLogonForm::Connect()
{
    // The default database is picked only when the connection is live and names none.
    TDBLogonDialog::Connect();
    if (FConnection->Connected() && FConnection->Database().isEmpty())
        ChooseDefaultDatabase();
}

QStringList TMysqlLogonForm::ListDatabases() const
{
    // A short-lived dictionary over the form's connection, which must already be connected.
    TMysqlDBDictionary dictionary;
    dictionary.SetConnection(FConnection);
    return dictionary.GetDatabases();
}

void TMysqlLogonForm::ChooseDefaultDatabase()
{
    // The list information_schema, mysql, shop gives shop. A server with only system databases
    // gives its first one, and an empty list leaves the name empty.
    const QStringList databases = ListDatabases();
    QString chosen;
    for (const QString& name : databases) {
        if (!systemDatabases.contains(name)) {
            chosen = name;
            break;
        }
    }
    if (chosen.isEmpty() && !databases.isEmpty())
        chosen = databases.first();
    FConnection->SetDatabase(chosen);
    // Shows what the connection now holds rather than the chosen text.
    cbbDatabase->setEditText(FConnection->Database());
    cbbDatabase->repaint();
}

void TMysqlLogonForm::cbbDatabaseDropDown()
{
    // No new round trip is made when the text has not changed since the last successful load.
    if (cbbDatabase->currentText() == FLastDatabaseText && FDatabasesLoaded)
        return;
    // A refused attempt leaves the list unread: the next drop-down tries again.
    FDatabasesLoaded = false;
    if (!FillDatabaseList())
        return;
    FLastDatabaseText = cbbDatabase->currentText();
    FDatabasesLoaded = true;
}

bool TMysqlLogonForm::TestConnect()
{
    if (!CheckInput())
        return false;
    ControlsToOption();
    FLogonOption->AssignTo(*FConnection, *FSSHConnection);
    // Cleared so the test does not need the typed database to exist; Connect then picks a default
    // one.
    FConnection->SetDatabase(QString());
    try {
        Connect();
    } catch (const EUniError& e) {
        TPrompter::Instance().ShowError(e.Message());
        return false;
    }
    return true;
}

bool TMysqlLogonForm::FillDatabaseList()
{
    if (!TestConnect())
        return false;
    const QStringList databases = ListDatabases();
    // Read before the list is cleared, so the typed or chosen name can be selected again in the
    // new list; otherwise the first item is selected.
    const QString shown = cbbDatabase->currentText();
    // The tunnel, when used, stays open for the logon that follows.
    FConnection->Disconnect();
    cbbDatabase->clear();
    cbbDatabase->addItems(databases);
    if (databases.isEmpty())
        return true;
    const int index = cbbDatabase->findText(shown, Qt::MatchExactly);
    cbbDatabase->setCurrentIndex(index >= 0 ? index : 0);
    return true;
}

void TMysqlLogonForm::chkUseSSHClick()
{
    UpdateSSHControls();
}

void TMysqlLogonForm::UpdateSSHControls()
{
    const bool on = chkUseSSH->isChecked();
    // Only the four SSH fields follow the check box; the Save Password box stays enabled.
    for (QWidget* control : std::initializer_list<QWidget*>{edSSHHost, seSSHPort, edSSHUserName, edSSHPassword})
        control->setEnabled(on);
}
