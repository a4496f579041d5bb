#pragma once
// The about window ("Tormalin"): the maker's logo, web address, support phone and e-mail;
// clicking the logo or the address opens the address in the browser.
#include <QDialog>

class QLabel;

namespace quelvara {

class InstallationSettings;

class TFrmSobre : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSobre(const InstallationSettings &settings, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_address;
    QLabel *m_logo;
};

} // namespace quelvara
