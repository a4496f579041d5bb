#pragma once
// The "Serviços" group of the budget and treatment windows: the service's code, its name looked up
// from the price list as it is typed, "+" and the grid of the lines already added (service, value,
// quantity, total). Each window puts its own line buttons in the grid layout's fourth row.
#include <QString>

#include <functional>

class QGridLayout;
class QGroupBox;
class QLineEdit;
class QTableView;
class QToolButton;
class QWidget;

namespace quelvara {
class QueryObject;
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

class LookupEdit;

struct ServicePicker {
    QGroupBox *group = nullptr;
    QLineEdit *code = nullptr;
    LookupEdit *list = nullptr;
    QToolButton *add = nullptr;
    QTableView *lines = nullptr;
    QGridLayout *layout = nullptr;
};

// choose is called with a code typed into the code box that names a service of the price list;
// valueField is the lines' column shown as "Valor".
ServicePicker makeServicePicker(TDmDados &dados, QueryObject &lines, const QString &valueField, const QString &addTip,
                                const std::function<void(qlonglong code)> &choose, QWidget *parent);

} // namespace quelvara::finance
