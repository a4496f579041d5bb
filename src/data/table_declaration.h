#pragma once
// How each table object of the data module is configured: its table (columns, key, row order
// from the schema catalog), its display-only fields and its audit-log rule.
#include "data/schema/catalog.h"

#include <QList>
#include <QString>

namespace quelvara {

struct DisplayField {
    QString name;       // e.g. "PacienteNome"
    QString expression; // SQL giving the value for the row aliased "t"
};

struct TableDeclaration {
    const schema::Table *table = nullptr;
    QList<DisplayField> displayFields;
    bool logSave = false;
    bool logDelete = false;

    QString objectName() const { return table->objectName; }
};

// One declaration per table object, in declared order.
const QList<TableDeclaration> &tableDeclarations();
const TableDeclaration *findDeclaration(const QString &objectName);

} // namespace quelvara
