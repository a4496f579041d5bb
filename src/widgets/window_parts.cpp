/*
 * Small factories for the boxes and buttons window builders need. Each creates the widget under a
 * parent and sets its object name; boxes also get their length and mask before FieldBinding binds
 * them to a field.
 */
#include "widgets/window_parts.h"

#include "widgets/field_binding.h"
#include "widgets/input_rules.h"
#include "widgets/window_rules.h"

#include <QLineEdit>
#include <QPushButton>

namespace quelvara {

QLineEdit *fieldEdit(QWidget *parent, FieldBinding &binding, const QString &field, int maxLength, const QString &mask)
{
    auto *box = new QLineEdit(parent);
    // With field "Cpf" this gives "EdCpf", the name relabelling looks for in the patient window.
    box->setObjectName(QStringLiteral("Ed") + field);
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    if (!mask.isEmpty())
        setEntryMask(box, mask);
    binding.bind(box, field);
    return box;
}

QLineEdit *dateFieldEdit(QWidget *parent, FieldBinding &binding, const QString &field)
{
    // A maxLength of 0 sets no limit and leaves the length to the mask.
    QLineEdit *box = fieldEdit(parent, binding, field, 0, QStringLiteral("99/99/9999"));
    box->setMaximumWidth(110);
    return box;
}

QLineEdit *codeBox(QWidget *parent, FieldBinding &binding, int maxWidth)
{
    QLineEdit *box = fieldEdit(parent, binding, QStringLiteral("Codigo"));
    makeReadOnly(box);
    if (maxWidth > 0)
        box->setMaximumWidth(maxWidth);
    return box;
}

QPushButton *namedButton(QWidget *parent, const QString &caption, const QString &objectName)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    return button;
}

} // namespace quelvara
