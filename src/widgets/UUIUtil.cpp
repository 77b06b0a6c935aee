/*
 * Holds form helpers that build buddy labels, find named children or raise, select combo items and
 * move focus.
 */
#include "UUIUtil.h"

#include "base/UException.h"

#include <QComboBox>
#include <QLabel>
#include <QWidget>

QLabel* BuddyLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

void RaiseComponentNotFound(const QObject* form, const QString& name)
{
    throw Exception(QStringLiteral("Can not find '") + name + QStringLiteral("' in '")
                    + (form ? form->objectName() : QString()) + QLatin1Char('\''));
}

QObject* FindComponentOrRaise(QObject* form, const QString& name)
{
    // A null form or an empty name counts as not found and raises without searching.
    QObject* found = form && !name.isEmpty() ? form->findChild<QObject*>(name) : nullptr;
    if (!found)
        RaiseComponentNotFound(form, name);
    return found;
}

void SelectComboItem(QComboBox* combo, const QString& text)
{
    if (!combo)
        return;
    // MatchFixedString compares whole texts without regard to case.
    const int index = combo->findText(text, Qt::MatchFixedString);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void FocusControlSafely(QWidget* control)
{
    if (control && control->isEnabled() && control->isVisible())
        control->setFocus(Qt::OtherFocusReason);
}
