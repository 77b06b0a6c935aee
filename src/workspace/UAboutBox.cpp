/*
 * Builds a modal About dialog with an icon, product texts, a version label and a clickable link
 * under a typed caption. The constructor only builds and names the widgets: apart from the
 * "Support:" caption, their texts and the icon are not set here. Clicking the link runs
 * HyperLink1Click. That method reads the caption to decide whether the link text is opened as a
 * web address or as an email address.
 */
#include "UAboutBox.h"

#include "UVersionLabel.h"
#include "base/UAppException.h"
#include "widgets/UHyperLink.h"
#include "widgets/UUIUtil.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("About"));
    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ProgramIcon = Named(new QLabel(Panel1), QStringLiteral("ProgramIcon"));
    ProgramIcon->setFixedSize(48, 48);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setAccessibleName(QStringLiteral("Program icon"));
    ProductName = Named(new QLabel(Panel1), QStringLiteral("ProductName"));
    Copyright = Named(new QLabel(Panel1), QStringLiteral("Copyright"));
    Comments = Named(new QLabel(Panel1), QStringLiteral("Comments"));
    Comments->setWordWrap(true);
    VersionLabel1 = new TVersionLabel(Panel1);
    VersionLabel1->setObjectName(QStringLiteral("VersionLabel1"));
    HyperType = Named(new QLabel(Panel1), QStringLiteral("HyperType"));
    HyperType->setText(QStringLiteral("Support:"));
    HyperLink1 = new THyperLink(Panel1);
    HyperLink1->setObjectName(QStringLiteral("HyperLink1"));
    HyperType->setBuddy(HyperLink1);
    // Clicks reach HyperLink1Click through GuardedCall.
    HyperLink1->SetOnClick([this] { GuardedCall([this] { HyperLink1Click(); }); });
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    // OK only closes the dialog, with accept.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addWidget(VersionLabel1);
    texts->addWidget(Copyright);
    texts->addWidget(Comments);
    auto* link = new QHBoxLayout;
    link->addWidget(HyperType);
    link->addWidget(HyperLink1);
    link->addStretch();
    texts->addLayout(link);
    auto* panel = new QHBoxLayout(Panel1);
    // The icon keeps to the top, and the text column takes the remaining width through stretch 1.
    panel->addWidget(ProgramIcon, 0, Qt::AlignTop);
    panel->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
}

void TAboutBox::HyperLink1Click()
{
    // The caption chooses the handling. With "Homepage:", the link text is opened as a URL. With
    // "Support:", the text gets a "mailto:" prefix and is opened as an email address. Any other
    // caption does nothing.
    const QString kind = HyperType->text();
    if (kind == QLatin1String("Homepage:"))
        HyperLink1->OpenURL(HyperLink1->text());
    else if (kind == QLatin1String("Support:"))
        HyperLink1->OpenURL(QStringLiteral("mailto:") + HyperLink1->text());
}
