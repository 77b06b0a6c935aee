/*
 * Builds the form widgets the scheduler's dialogs share: range-bound spin boxes, lists of
 * checkable items and check boxes that carry an integer tag. The list helpers read and set an
 * item's check state by its index. ShowValue widens a spin box's range before it sets a value.
 * TaggedBox stores the tag as a dynamic property that Tag reads back.
 */
#include "UFormParts.h"

#include <QCheckBox>
#include <QListWidget>
#include <QSpinBox>

namespace formparts {

namespace {
// TaggedBox writes this dynamic property and Tag reads it, so both must use the same key.
const char* const TagProperty = "tag";
}

QSpinBox* SpinBox(const char* name, int low, int high, int value, QWidget* parent)
{
    auto* spin = Named(new QSpinBox(parent), name);
    spin->setRange(low, high);
    spin->setValue(value);
    return spin;
}

QListWidget* CheckList(const char* name, const QStringList& captions, int columns, QWidget* parent)
{
    auto* list = Named(new QListWidget(parent), name);
    for (const QString& caption : captions) {
        // Giving the list as parent adds the item to it, and the list then owns the item.
        auto* item = new QListWidgetItem(caption, list);
        // Without ItemIsSelectable, an item can be ticked but never selected.
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    // Side by side in rows, wrapped at the list's width: every item shows
    // whole without scrolling sideways.
    if (columns > 1) {
        list->setFlow(QListView::LeftToRight);
        list->setWrapping(true);
        list->setResizeMode(QListView::Adjust);
    }
    return list;
}

bool IsChecked(const QListWidget* list, int index)
{
    // index must lie in 0..count()-1, because item() returns null outside that range.
    return list->item(index)->checkState() == Qt::Checked;
}

void SetChecked(QListWidget* list, int index, bool checked)
{
    list->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void ShowValue(QSpinBox* box, int value)
{
    // Widen first, because setValue alone would clamp. For example, a range of 1..60 with value 90
    // becomes 1..90, and the box shows 90.
    if (value < box->minimum())
        box->setMinimum(value);
    if (value > box->maximum())
        box->setMaximum(value);
    box->setValue(value);
}

QCheckBox* TaggedBox(const QString& name, const QString& caption, int tag, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setProperty(TagProperty, tag);
    return box;
}

int Tag(const QCheckBox* box)
{
    // A box that TaggedBox did not make has no such property, and the invalid variant converts to
    // 0.
    return box->property(TagProperty).toInt();
}

}  // namespace formparts
