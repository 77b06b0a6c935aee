/*
 * Shows an XML document held in a database blob field as an editable tree of nodes, with an
 * attribute list and a read-only source view for the chosen node. TDBXmlEdit owns a TXmlForm and
 * loads the field bytes into the form's document through LoadFromField. The form's tree and
 * attribute models edit that one document, and after each change the form calls MarkChanged and
 * SaveToField, which write back through the data link. FRunning makes CurrentChanged ignore
 * selection changes while the tree is being reset or rebuilt. FSaving makes DataChange ignore the
 * link while the editor itself is writing the field.
 */
#include "XmlEdit.h"

#include "base/UAppException.h"
#include "base/UPrompter.h"
#include "platform/dac/UFieldDataLink.h"
#include "widgets/UUIUtil.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The editor's 16 x 16 icons, one glyph per node kind.
QVariant XmlIcon(TXmlIcon icon)
{
    // The glyph for an icon is taken at index int(icon), so the order of this table follows the
    // order of TXmlIcon; the table has 14 entries.
    static const char* const glyphs[] = {"=", "<>", "\"", "[]", "..", "i", "S", "D", "E", "A", "&", "N", "!", "?"};
    // Each icon kind is painted once and then served from this cache.
    static QHash<int, QIcon> cache;
    const int index = int(icon);
    if (!cache.contains(index)) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // Element icons get a dark blue outline and every other kind gets a gray one.
        painter.setPen(index == int(TXmlIcon::Element) ? Qt::darkBlue : Qt::darkGray);
        // A 15 x 15 rectangle drawn with the one-pixel pen covers pixels 0 to 15, so the outline
        // fits inside the 16-pixel pixmap.
        painter.drawRoundedRect(0, 0, 15, 15, 3, 3);
        QFont font = painter.font();
        font.setPixelSize(10);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(glyphs[index]));
        cache.insert(index, QIcon(pixmap));
    }
    return cache.value(index);
}

}  // namespace

TXmlForm::TXmlForm(TDBXmlEdit* owner, QWidget* parent) : QWidget(parent), FOwner(owner)
{
    setObjectName(QStringLiteral("XmlForm"));
    setWindowTitle(QStringLiteral("Xml Edit"));
    // Both models are built over the same FDocument, so an edit made through one of them is seen
    // by the other.
    FTreeModel = new TXmlTreeModel(FDocument, this);
    FAttributeModel = new TXmlAttributeModel(FDocument, this);
    FTreeModel->SetIconProvider(XmlIcon);
    FAttributeModel->SetIconProvider(XmlIcon);
    // beep is no slot: called from here.
    connect(FTreeModel, &TXmlTreeModel::Refused, this, [] { QApplication::beep(); });
    // Refused is raised by a model when it rejects an edit, and all the user gets is a beep.
    connect(FAttributeModel, &TXmlAttributeModel::Refused, this, [] { QApplication::beep(); });

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(splitter);
    auto* right = new QWidget(splitter);
    BuildElementPane(left);
    BuildAttributePane(right);
    splitter->addWidget(left);
    splitter->addWidget(right);
    // The element pane and the attribute pane start at equal widths.
    splitter->setSizes({400, 400});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

// Every action belongs to the form and runs through Guarded. The variadic lambda takes the checked
// argument of triggered and drops it, so run needs no parameters.
QAction* TXmlForm::NewAction(const QString& name, const QString& text, std::function<void()> run)
{
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setToolTip(text);
    connect(action, &QAction::triggered, this, Guarded([run](auto&&...) { run(); }));
    return action;
}

void TXmlForm::BuildElementPane(QWidget* pane)
{
    FTree = new QTreeView(pane);
    FTree->setObjectName(QStringLiteral("stXmlTree"));
    FTree->setAccessibleName(QStringLiteral("Elements"));
    FTree->setModel(FTreeModel);
    FTree->header()->resizeSection(TXmlTreeModel::TagColumn, 120);
    FTree->header()->resizeSection(TXmlTreeModel::ValueColumn, 120);
    // Only a double click or the platform edit key opens a cell editor, so a plain Delete press
    // reaches eventFilter.
    FTree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    FTree->installEventFilter(this);

    QAction* up = NewAction(QStringLiteral("acElementUp"), QStringLiteral("Move Up"), [this] { MoveElement(true); });
    QAction* down =
        NewAction(QStringLiteral("acElementDown"), QStringLiteral("Move Down"), [this] { MoveElement(false); });
    QAction* before = NewAction(QStringLiteral("acElementInsertBefore"), QStringLiteral("Before Node"),
                                [this] { InsertElement(TXmlInsertPlace::Before); });
    QAction* after = NewAction(QStringLiteral("acElementInsertAfter"), QStringLiteral("After Node"),
                               [this] { InsertElement(TXmlInsertPlace::After); });
    QAction* sub = NewAction(QStringLiteral("acElementInsertSub"), QStringLiteral("As Sub Node"),
                             [this] { InsertElement(TXmlInsertPlace::Sub); });
    QAction* comment =
        NewAction(QStringLiteral("acCommentInsert"), QStringLiteral("Insert Comment"), [this] { InsertComment(); });
    QAction* remove =
        NewAction(QStringLiteral("acElementDelete"), QStringLiteral("Delete Element"), [this] { DeleteElement(); });

    auto* addMenu = new QMenu(this);
    addMenu->setObjectName(QStringLiteral("pmAddElement"));
    // The same three insert actions also fill the popup's submenu, so either menu triggers the
    // same command.
    addMenu->addActions({before, after, sub});

    auto* toolbar = new QToolBar(pane);
    toolbar->setObjectName(QStringLiteral("tbarElement"));
    auto addButton = [toolbar](const QString& name, QAction* action) {
        auto* button = new QToolButton(toolbar);
        button->setObjectName(name);
        button->setDefaultAction(action);
        toolbar->addWidget(button);
        return button;
    };
    addButton(QStringLiteral("tbElementUp"), up);
    addButton(QStringLiteral("tbElementDown"), down);
    // This button has no default action of its own. InstantPopup opens the insert menu on any
    // click.
    auto* add = new QToolButton(toolbar);
    add->setObjectName(QStringLiteral("tbElementAdd"));
    add->setText(QStringLiteral("Add Element"));
    add->setToolTip(QStringLiteral("Add Element"));
    add->setMenu(addMenu);
    add->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(add);
    addButton(QStringLiteral("tbCommentAdd"), comment);
    addButton(QStringLiteral("tbElementDelete"), remove);

    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("pmTree"));
    popup->addActions({up, down});
    popup->addSeparator();
    QMenu* insert = popup->addMenu(QStringLiteral("Insert Element..."));
    insert->addActions({before, after, sub});
    popup->addActions({comment, remove});
    // For a tree view, Qt gives the requested position in viewport coordinates, so the viewport is
    // the widget that maps it to the screen.
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FTree, &QWidget::customContextMenuRequested, this,
            Guarded([this, popup](const QPoint& at) { popup->popup(FTree->viewport()->mapToGlobal(at)); }));

    // CurrentChanged returns at once while FRunning is set, so selections made by the commands
    // themselves are not handled twice.
    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            Guarded([this](auto&&...) { CurrentChanged(); }));
    // WriteToField chooses between the serialized document and FOriginal by FChanged, so the
    // change mark must be set before the save.
    connect(FTreeModel, &TXmlTreeModel::Edited, this, Guarded([this] {
                FOwner->MarkChanged();
                ShowNodeSource();
                FOwner->SaveToField();
            }));

    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Named(BuddyLabel(QStringLiteral("Elements"), FTree, pane), QStringLiteral("Label1")));
    layout->addWidget(toolbar);
    layout->addWidget(FTree);
}

void TXmlForm::BuildAttributePane(QWidget* pane)
{
    pane->setMinimumWidth(200);
    auto* splitter = new QSplitter(Qt::Vertical, pane);
    auto* top = new QWidget(splitter);
    auto* bottom = new QWidget(splitter);

    FAttributes = new QTreeView(top);
    FAttributes->setObjectName(QStringLiteral("stAttributes"));
    FAttributes->setAccessibleName(QStringLiteral("Attributes"));
    // The attribute view is a flat list, so it shows no expand indicators.
    FAttributes->setRootIsDecorated(false);
    FAttributes->setModel(FAttributeModel);
    FAttributes->header()->resizeSection(0, 150);
    FAttributes->header()->resizeSection(1, 200);
    FAttributes->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    FAttributes->installEventFilter(this);

    QAction* add =
        NewAction(QStringLiteral("acAttributeAdd"), QStringLiteral("Add Attribute"), [this] { AddAttribute(); });
    QAction* remove = NewAction(QStringLiteral("acAttributeDelete"), QStringLiteral("Delete Attribute"),
                                [this] { DeleteAttribute(); });
    QAction* up =
        NewAction(QStringLiteral("acAttributeUp"), QStringLiteral("Move Up"), [this] { MoveAttribute(true); });
    QAction* down =
        NewAction(QStringLiteral("acAttributeDown"), QStringLiteral("Move Down"), [this] { MoveAttribute(false); });

    auto* toolbar = new QToolBar(top);
    toolbar->setObjectName(QStringLiteral("tbarAttribute"));
    // The buttons are listed in the same order as the popup's actions.
    const QList<QPair<QString, QAction*>> buttons = {{QStringLiteral("tbAttributeAdd"), add},
                                                     {QStringLiteral("tbAttributeDelete"), remove},
                                                     {QStringLiteral("tbAttributeUp"), up},
                                                     {QStringLiteral("tbAttributeDown"), down}};
    for (const auto& [name, action] : buttons) {
        auto* button = new QToolButton(toolbar);
        button->setObjectName(name);
        button->setDefaultAction(action);
        toolbar->addWidget(button);
    }
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("pmAttributes"));
    popup->addActions({add, remove, up, down});
    FAttributes->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FAttributes, &QWidget::customContextMenuRequested, this,
            Guarded([this, popup](const QPoint& at) { popup->popup(FAttributes->viewport()->mapToGlobal(at)); }));
    // The Delete and Move attribute commands read this stored row rather than the view. It is -1
    // when no row is current.
    connect(FAttributes->selectionModel(), &QItemSelectionModel::currentChanged, this,
            Guarded([this](const QModelIndex& current) { FSelectedAttribute = current.isValid() ? current.row() : -1; }));
    connect(FAttributeModel, &TXmlAttributeModel::Edited, this, Guarded([this] {
                FOwner->MarkChanged();
                FOwner->SaveToField();
                ShowNodeSource();
            }));

    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(Named(BuddyLabel(QStringLiteral("Attributes"), FAttributes, top), QStringLiteral("Label2")));
    topLayout->addWidget(toolbar);
    topLayout->addWidget(FAttributes);

    FSource = new QPlainTextEdit(bottom);
    FSource->setObjectName(QStringLiteral("mmXMLSource"));
    FSource->setAccessibleName(QStringLiteral("Element Source"));
    // Shown only: an edit here could not be read back without losing the element.
    FSource->setReadOnly(true);
    // Lines do not wrap and the font is fixed-width, so each line of markup stays on one row and
    // its indents line up.
    FSource->setLineWrapMode(QPlainTextEdit::NoWrap);
    FSource->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FSource->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FSource->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(
        Named(BuddyLabel(QStringLiteral("Element Source"), FSource, bottom), QStringLiteral("Label3")));
    bottomLayout->addWidget(FSource);

    splitter->addWidget(top);
    splitter->addWidget(bottom);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

// Runs after every load attempt. FCurrent is cleared first and the model reset runs under
// FRunning, so CurrentChanged cannot pick up a node from the old tree.
void TXmlForm::ReloadTree()
{
    FRunning = true;
    FCurrent = pugi::xml_node();
    FTreeModel->Reload();
    FRunning = false;
    // With no node chosen, the source view and the attribute list are emptied.
    FSource->clear();
    RefreshAttributes();
}

void TXmlForm::RefreshAttributes()
{
    // The row selection is reset because the old rows belonged to the previous element.
    FAttributeModel->SetElement(FCurrent);
    FSelectedAttribute = -1;
}

void TXmlForm::ShowNodeSource()
{
    // With no current node, the source view keeps whatever text it last showed.
    if (FCurrent)
        FSource->setPlainText(TXmlDocument::NodeSource(FCurrent));
}

void TXmlForm::ShowError(const QString& message)
{
    // The message is shown in parentheses, so "bad tag" appears as "(bad tag)".
    FSource->setPlainText(QStringLiteral("(%1)").arg(message));
}

// Picks up a node the user selected in the tree and refreshes the attribute list and source view
// for it.
void TXmlForm::CurrentChanged()
{
    if (FRunning)
        return;
    FCurrent = FTreeModel->NodeAt(FTree->currentIndex());
    RefreshAttributes();
    ShowNodeSource();
}

// Common tail for every element command. Done marks the editor changed and saves. Unchanged saves
// without the mark. AnotherRoot only shows its message. In every case the selection is put back on
// select under FRunning, and the parent is expanded so the node is visible.
void TXmlForm::AfterElementCommand(TXmlEditResult result, pugi::xml_node select)
{
    if (result == TXmlEditResult::AnotherRoot)
        TPrompter::Instance().ShowMessage(QStringLiteral("You cannot insert another root element!"));
    if (result == TXmlEditResult::Done)
        FOwner->MarkChanged();
    FRunning = true;
    FCurrent = select;
    const QModelIndex index = FTreeModel->IndexOf(select);
    if (index.parent().isValid())
        FTree->expand(index.parent());
    FTree->setCurrentIndex(index);
    FRunning = false;
    RefreshAttributes();
    ShowNodeSource();
    if (result == TXmlEditResult::Done || result == TXmlEditResult::Unchanged)
        FOwner->SaveToField();
}

void TXmlForm::DeleteElement()
{
    if (!FCurrent)
        return;
    FRunning = true;
    const TXmlEditResult result = FTreeModel->Delete(FCurrent);
    FRunning = false;
    // After a successful delete FCurrent no longer exists in the tree, so nothing is selected; on
    // any other result the same node stays selected.
    AfterElementCommand(result, result == TXmlEditResult::Done ? pugi::xml_node() : FCurrent);
}

void TXmlForm::InsertElement(TXmlInsertPlace place)
{
    if (!FCurrent)
        return;
    FRunning = true;
    const TXmlEditResult result = FTreeModel->Insert(FCurrent, place);
    FRunning = false;
    // An element inserted as a sub node lands under FCurrent, so FCurrent is expanded to show it.
    // The selection stays on FCurrent, not on the new node.
    if (place == TXmlInsertPlace::Sub && result == TXmlEditResult::Done)
        FTree->expand(FTreeModel->IndexOf(FCurrent));
    AfterElementCommand(result, FCurrent);
}

void TXmlForm::InsertComment()
{
    if (!FCurrent)
        return;
    FRunning = true;
    const TXmlEditResult result = FTreeModel->InsertComment(FCurrent);
    FRunning = false;
    AfterElementCommand(result, FCurrent);
}

void TXmlForm::MoveElement(bool up)
{
    if (!FCurrent)
        return;
    FRunning = true;
    // MoveUp or MoveDown is run on the tree model under FRunning.
    const TXmlEditResult result = up ? FTreeModel->MoveUp(FCurrent) : FTreeModel->MoveDown(FCurrent);
    FRunning = false;
    AfterElementCommand(result, FCurrent);
}

void TXmlForm::AfterAttributeCommand(TXmlEditResult result, int select)
{
    if (result != TXmlEditResult::Done)
        return;
    FOwner->MarkChanged();
    FAttributes->setCurrentIndex(FAttributeModel->index(select, 0));
    FSelectedAttribute = FAttributes->currentIndex().isValid() ? select : -1;
    ShowNodeSource();
    FOwner->SaveToField();
}

void TXmlForm::AddAttribute()
{
    // Does nothing while the attribute pane shows no element.
    if (FAttributeModel->Element())
        AfterAttributeCommand(FAttributeModel->Add(), FAttributeModel->rowCount() - 1);
}

void TXmlForm::DeleteAttribute()
{
    // Needs a selected row. Afterwards the selection is cleared.
    if (FAttributeModel->Element() && FSelectedAttribute >= 0)
        AfterAttributeCommand(FAttributeModel->Delete(FSelectedAttribute), -1);
}

void TXmlForm::MoveAttribute(bool up)
{
    if (!FAttributeModel->Element() || FSelectedAttribute < 0)
        return;
    const int row = FSelectedAttribute;
    // A move out of range is skipped. With three rows, moving row 2 down does nothing, while
    // moving row 1 up calls MoveUp(1) and puts the selection on row 0.
    if (up && row > 0)
        AfterAttributeCommand(FAttributeModel->MoveUp(row), row - 1);
    else if (!up && row < FAttributeModel->rowCount() - 1)
        AfterAttributeCommand(FAttributeModel->MoveDown(row), row + 1);
}

bool TXmlForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the two views are handled here; every other event goes to the base
    // filter.
    if (event->type() != QEvent::KeyPress || (watched != FTree && watched != FAttributes))
        return QWidget::eventFilter(watched, event);
    bool handled = false;
    GuardedCall([&] {
        auto* key = static_cast<QKeyEvent*>(event);
        // A cell editor has the keys to itself while it is open.
        if (key->key() == Qt::Key_Delete) {
            if (watched == FTree)
                DeleteElement();
            else
                DeleteAttribute();
            handled = true;
        }
        // Every key counts as an edit once a document is loaded, the arrows too.
        FOwner->SaveToField();
    });
    // Keys that were not handled go on to the view as usual.
    return handled || QWidget::eventFilter(watched, event);
}

TDBXmlEdit::TDBXmlEdit(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DBXmlEdit"));
    // The editor passes itself as the form's owner, and the form calls back into it with
    // MarkChanged and SaveToField.
    FForm = new TXmlForm(this, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FForm);
}

void TDBXmlEdit::SetDataLink(TFieldDataLink* dataLink)
{
    FDataLink = dataLink;
    // A null link leaves the document that is already on view.
    if (dataLink)
        DataChange();
}

void TDBXmlEdit::DataChange()
{
    // Skipped while SaveToField is writing, so the editor's own write does not reload the tree and
    // lose the selection.
    if (FSaving)
        return;
    // Clearing FLoaded makes the next load actually read the field.
    FLoaded = false;
    LoadFromField();
}

void TDBXmlEdit::LoadFromField()
{
    TField* field = FDataLink ? FDataLink->Field() : nullptr;
    // Returns early when the document is already loaded, when there is no field, or when the field
    // is not a blob.
    if (FLoaded || !field || !field->IsBlob())
        return;
    const QByteArray bytes = field->AsBytes();
    // An empty value keeps the last document on view, unwritable.
    if (bytes.isEmpty())
        return;
    try {
        FForm->Document().Load(bytes, field->DataType());
    } catch (const EXmlParseError& e) {
        // After a parse error FLoaded stays false, so SaveToField writes nothing until a later
        // load succeeds.
        FForm->ReloadTree();
        FForm->ShowError(e.Message());
        return;
    }
    FLoaded = true;
    FChanged = false;
    // The exact bytes are kept so that an unchanged document is written back byte for byte instead
    // of being serialized again.
    FOriginal = bytes;
    FForm->ReloadTree();
}

// FSaving is cleared on both the normal path and the error path, so DataChange is never left
// switched off.
void TDBXmlEdit::SaveToField()
{
    FSaving = true;
    try {
        // Writes only when a document is loaded, a field exists, the link allows changes and Edit
        // returns true.
        if (FLoaded && FDataLink && FDataLink->Field() && FDataLink->CanModify() &&
            FDataLink->Edit()) {
            WriteToField();
            FDataLink->SetModified();
        }
    } catch (...) {
        FSaving = false;
        throw;
    }
    FSaving = false;
}

void TDBXmlEdit::WriteToField()
{
    if (!FLoaded || !FDataLink || !FDataLink->Field())
        return;
    const QByteArray bytes = FChanged ? FForm->Document().Save() : FOriginal;
    // The field is set only when its bytes differ. Pressing an arrow key on an unchanged document
    // compares equal to FOriginal and sets nothing, though SetModified is still called.
    if (FDataLink->Field()->AsBytes() != bytes)
        FDataLink->Field()->SetAsBytes(bytes);
}
