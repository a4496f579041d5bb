/*
 * Builds the "Serviços" group and returns pointers to its widgets: a digits-only code box, a name
 * box that looks services up by prefix, the "+" button and a read-only, row-selecting grid over
 * the lines query, laid out in three columns. Leaving the code box hands the code to choose only
 * when the price list has that service. Nothing is connected to "+" here, so the window wires it.
 * The labels, the validator and the grid's model are children of the group or of its widgets, so
 * they go when the group goes.
 */
#include "finance/service_picker.h"

#include "data/dm_dados.h"
#include "domain/money.h"
#include "finance/amounts.h"
#include "finance/lookup_edit.h"
#include "finance/lookups.h"
#include "widgets/currency_edit.h"
#include "widgets/data_grid_model.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace quelvara::finance {

ServicePicker makeServicePicker(TDmDados &dados, QueryObject &lines, const QString &valueField, const QString &addTip,
                                const std::function<void(qlonglong code)> &choose, QWidget *parent)
{
    ServicePicker p;
    p.group = new QGroupBox(QStringLiteral("Serviços"), parent);
    p.code = new QLineEdit(p.group);
    p.code->setObjectName(QStringLiteral("EdCodServico"));
    // Bottom 0 rejects a minus sign, and the top is the largest 32-bit int, so accepted text fits
    // toLongLong.
    p.code->setValidator(new QIntValidator(0, 2147483647, p.code));
    p.code->setMaximumWidth(70);
    // dados is captured by reference, so the data module must outlive the group.
    QObject::connect(p.code, &QLineEdit::editingFinished, p.code, [&dados, code = p.code, choose] {
        // The empty check matters: an empty box would convert to 0 and look up service 0.
        if (!code->text().isEmpty() && serviceByCode(dados, code->text().toLongLong()))
            choose(code->text().toLongLong());
    });
    p.list = new LookupEdit([&dados](const QString &prefix) { return servicesStartingWith(dados, prefix); },
                            [&dados](qlonglong c) {
                                const auto s = serviceByCode(dados, c);
                                return s ? s->name : QString();
                            },
                            p.group);
    p.list->setObjectName(QStringLiteral("EdServico"));
    p.add = new QToolButton(p.group);
    p.add->setObjectName(QStringLiteral("BtAdicionar"));
    p.add->setText(QStringLiteral("+"));
    p.add->setToolTip(addTip);
    p.lines = new QTableView(p.group);
    p.lines->setObjectName(QStringLiteral("GrServicos"));
    p.lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p.lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    p.lines->verticalHeader()->hide();
    // A null value shows as an empty cell rather than as a zero amount.
    const auto amount = [](const QVariant &v) { return v.isNull() ? QString() : currencyText(Money::fromDouble(v.toDouble())); };
    const auto quantity = [](const QVariant &v) {
        return quelvara::currencyText(v); // the grid's form: "1.234,50"
    };
    auto *model = new DataGridModel(lines,
                                    {{QStringLiteral("Servico"), QStringLiteral("Serviço")},
                                     {valueField, QStringLiteral("Valor"), amount},
                                     {QStringLiteral("Quantidade"), QStringLiteral("Quantidade"), quantity},
                                     {QStringLiteral("Total"), QStringLiteral("Total"), amount}},
                                    p.group);
    model->attach(p.lines);
    p.lines->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // This is set after the rule for all columns, so column 0 (Serviço) takes the leftover width
    // while the others fit their contents.
    p.lines->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    p.layout = new QGridLayout(p.group);
    p.layout->addWidget(new QLabel(QStringLiteral("Código"), p.group), 0, 0);
    p.layout->addWidget(new QLabel(QStringLiteral("Serviço"), p.group), 0, 1);
    p.layout->addWidget(p.code, 1, 0);
    p.layout->addWidget(p.list, 1, 1);
    p.layout->addWidget(p.add, 1, 2);
    // The grid spans row 2 across all three columns; column 1's stretch gives the name box the
    // spare width.
    p.layout->addWidget(p.lines, 2, 0, 1, 3);
    p.layout->setColumnStretch(1, 1);
    return p;
}

} // namespace quelvara::finance
