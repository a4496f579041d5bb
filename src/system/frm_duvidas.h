#pragma once
// TFrmDuvidas: a small white help box — the title as caption and in bold, the text wrapped under
// it — shown modally.
#include <QDialog>

class QLabel;

namespace quelvara {

class TFrmDuvidas : public QDialog {
    Q_OBJECT
public:
    TFrmDuvidas(const QString &title, const QString &text, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *textLabel() const { return m_text; }

private:
    QLabel *m_title;
    QLabel *m_text;
};

} // namespace quelvara
