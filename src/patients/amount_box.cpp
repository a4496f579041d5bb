/*
 * Binds a line edit to an amount field through FieldBinding. Values from the record are rounded
 * and formatted by Money, and typed text is parsed back by Money and written when editing ends.
 */
#include "patients/amount_box.h"

#include "domain/money.h"
#include "widgets/field_binding.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace quelvara {

void bindAmount(FieldBinding &binding, QLineEdit *box, const QString &field, int decimals)
{
    // With no decimals, only digits pass, so a whole count cannot be typed negative.
    const QString pattern = decimals > 0 ? QStringLiteral("-?[0-9.]*([,][0-9]*)?") : QStringLiteral("[0-9]*");
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), box));
    box->setAlignment(Qt::AlignRight);
    const auto shown = [decimals](const QVariant &v) {
        return v.isNull() ? QString() : Money::fromDouble(v.toDouble()).rounded(decimals).toString(decimals);
    };
    const auto write = binding.bindCustom(box, field, [box, shown](const QVariant &v) {
        // A record refresh never overwrites text the user is still editing in the focused box.
        if (!box->hasFocus() || !box->isModified())
            box->setText(shown(v));
    });
    QObject::connect(box, &QLineEdit::editingFinished, box, [box, write] {
        if (!box->isModified())
            return;
        box->setModified(false);
        const QString text = box->text().trimmed();
        if (text.isEmpty()) {
            write(QVariant());
            return;
        }
        // Text that Money cannot parse writes nothing; the field keeps its value.
        if (const std::optional<Money> amount = Money::fromText(text))
            write(amount->toDouble());
    });
}

} // namespace quelvara
