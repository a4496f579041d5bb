#include "widgets/input_rules.h"

#include <QLineEdit>

namespace quelvara {

QValidator::State UpperCaseValidator::validate(QString &input, int &) const
{
    input = input.toUpper();
    return Acceptable;
}

void typeInUpperCase(QLineEdit *edit)
{
    edit->setValidator(new UpperCaseValidator(edit));
}

QLineEdit *incompleteMaskedBox(const QList<QLineEdit *> &boxes)
{
    for (QLineEdit *box : boxes) {
        if (!box || box->inputMask().isEmpty() || box->hasAcceptableInput())
            continue;
        const QString text = box->text();
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            return box;
    }
    return nullptr;
}

} // namespace quelvara
