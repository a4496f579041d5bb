/*
 * Edits the single clinic row of TblDados. Sixteen line edits are built from the Fields table, and
 * each is bound through a custom reader and writer so its length limit applies only to typing. A
 * LogoBox is bound to the Logo field. Showing the dialog refreshes the table and moves to its
 * first row when there is no current row. Picking a logo and "Nenhum" both go through storeLogo,
 * which edits, sets and posts the row, and puts the old logo back when any step fails.
 */
#include "system/frm_dados.h"

#include "data/dm_dados.h"
#include "system/clinic_logo.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvara {

LogoBox::LogoBox(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("ImgLogo"));
    setFixedSize(160, 160);
    setFrameShape(QFrame::StyledPanel);
    setScaledContents(true); // stretched to the box, as it prints
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Clique para escolher o logotipo"));
}

// m_hasPicture is true only when there are bytes and they decode as an image. Bytes that cannot be
// decoded clear the box the same way as an empty logo.
void LogoBox::showLogo(const QByteArray &bytes)
{
    QPixmap picture;
    m_hasPicture = !bytes.isEmpty() && picture.loadFromData(bytes);
    if (m_hasPicture)
        setPixmap(picture);
    else
        clear();
}

// clicked is emitted only for a left button released inside the box, so pressing and then dragging
// out of the box does not open the file dialog.
void LogoBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

namespace {

// caption is UTF-8 text for the label, field is the column name in Latin-1, and maxLength is the
// limit that applies while typing.
struct FieldBox {
    const char *caption;
    const char *field;
    int maxLength;
};

// In the order of the window, with the most each box takes.
constexpr FieldBox Fields[] = {
    {"Nome", "Nome", 240},
    {"Endereço", "Endereco", 240},
    {"Bairro", "Bairro", 80},
    {"Complemento", "Complemento", 80},
    {"Cep", "Cep", 9},
    {"Cidade", "Cidade", 100},
    {"UF", "Uf", 2},
    {"Telefone", "Telefone", 33},
    {"Fax", "Fax", 13},
    {"CNPJ", "Cnpj", 18},
    {"Insc. Estadual", "Ie", 100},
    {"E-mail", "Email", 255},
    {"Site", "Site", 255},
    {"Insc. ANS", "Ans", 40},
    {"Cód. IBGE", "IBGE", 255},
    {"CNES", "CNES", 255},
};

} // namespace

TFrmDados::TFrmDados(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_binding(new FieldBinding(dados.TblDados(), this))
    , m_logo(new LogoBox(this))
{
    setObjectName(QStringLiteral("TFrmDados"));
    setWindowTitle(QStringLiteral("Dados da Clínica"));

    auto *form = new QGridLayout;
    int i = 0;
    for (const FieldBox &f : Fields) {
        auto *box = new QLineEdit(this);
        const QString field = QString::fromLatin1(f.field);
        box->setObjectName(QStringLiteral("Ed") + field);
        box->setMaxLength(f.maxLength);
        // The limit is on typing: a longer stored value (written by an earlier version or an
        // import) shows whole instead of cut.
        const int limit = f.maxLength;
        // The reader raises the limit to the stored length. A Cep of 9 with a stored 11-character
        // value gets maxLength 11. The text is set only when it differs, so reloading does not
        // move the cursor of a box already showing that text.
        const auto write = m_binding->bindCustom(box, field, [box, limit](const QVariant &value) {
            const QString text = value.toString();
            box->setMaxLength(qMax(limit, int(text.size())));
            if (box->text() != text)
                box->setText(text);
        });
        // textEdited fires only on user edits, not on setText. After the user shortens a long
        // value, maxLength shrinks with it until it is back at the field's limit, and the text is
        // then written to the row.
        connect(box, &QLineEdit::textEdited, this, [box, limit, write](const QString &text) {
            box->setMaxLength(qMax(limit, int(text.size()))); // shortened: no more than the limit again
            write(text);
        });
        // Two columns of label and box; the name and the address take a whole line.
        const bool wide = i < 2;
        // Fields 0 and 1 take rows 0 and 1 and span three columns. From field 2 on, two fields
        // share a row: i=2 goes to row 2, column 0, i=3 to row 2, column 2, i=4 to row 3, column
        // 0, and the sixteenth field (i=15) to row 8, column 2.
        const int row = wide ? i : 2 + (i - 2) / 2;
        const int column = wide ? 0 : ((i - 2) % 2) * 2;
        form->addWidget(new QLabel(QString::fromUtf8(f.caption), this), row, column);
        form->addWidget(box, row, column + 1, 1, wide ? 3 : 1);
        ++i;
    }
    // Only the box columns, 1 and 3, stretch; the label columns keep their natural width.
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);

    auto *logoGroup = new QGroupBox(QStringLiteral("Logotipo"), this);
    auto *logoLayout = new QVBoxLayout(logoGroup);
    logoLayout->addWidget(m_logo, 0, Qt::AlignCenter);
    logoLayout->addStretch();
    m_binding->bindCustom(m_logo, QStringLiteral("Logo"),
                          [this](const QVariant &value) { m_logo->showLogo(value.toByteArray()); });
    connect(m_logo, &LogoBox::clicked, this, &TFrmDados::escolherLogo);

    // The toolbar works on the same table as the binding; only the Editar and Salvar buttons are
    // asked for.
    m_toolbar = new RecordToolbar(dados.TblDados(), dialogs, this, {RecordToolbar::Editar, RecordToolbar::Salvar});
    // A save that fails is let go: the row stays in edit.
    m_toolbar->setAction(RecordToolbar::Salvar, [this] { m_toolbar->save(); });
    m_nenhum = m_toolbar->addButton(QStringLiteral("Nenhum"));
    m_nenhum->setObjectName(QStringLiteral("BtNenhum"));
    connect(m_nenhum, &QPushButton::clicked, this, &TFrmDados::nenhum);

    auto *top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(logoGroup);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch();
    layout->addWidget(m_toolbar);
    resize(820, 380);
}

QLineEdit *TFrmDados::edit(const QString &field) const
{
    return findChild<QLineEdit *>(QStringLiteral("Ed") + field);
}

void TFrmDados::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    TableObject &clinic = m_dados.TblDados();
    clinic.refresh();
    if (!clinic.hasCurrentRow())
        clinic.first();
    m_binding->refresh();
}

void TFrmDados::hideEvent(QHideEvent *event)
{
    m_dados.TblDados().checkBrowseMode();
    QDialog::hideEvent(event);
}

namespace {

// Stores value as the logo and saves the row; on failure the logo the row had is put back.
bool storeLogo(TableObject &clinic, const QVariant &value)
{
    // The old logo is kept only when the row was already in edit. In that case the row stays in
    // edit after a failure with the old value back; otherwise the edit is cancelled. The && chain
    // stops at the first step that fails.
    const bool wasEditing = clinic.isEditing();
    const QVariant previous = wasEditing ? clinic.value(QStringLiteral("Logo")) : QVariant();
    if (clinic.edit() && clinic.setValue(QStringLiteral("Logo"), value) && clinic.post())
        return true;
    if (wasEditing)
        clinic.setValue(QStringLiteral("Logo"), previous);
    else
        clinic.cancel();
    return false;
}

} // namespace

// An empty path means the file dialog was cancelled: nothing changes and no message is shown.
void TFrmDados::escolherLogo()
{
    const QString path = m_dialogs.openFileName(QStringLiteral("Logotipo"), QString(),
                                                QStringLiteral("Imagens (*.jpg *.jpeg *.bmp);;Arquivos JPEG (*.jpg);;"
                                                               "Arquivos JPEG (*.jpeg);;Bitmaps (*.bmp)"));
    if (path.isEmpty())
        return;
    const std::optional<QByteArray> logo = logoFromFile(path);
    // The same message covers a file that could not be read into a logo and a row that could not
    // be saved.
    if (!logo || !storeLogo(m_dados.TblDados(), *logo))
        m_dialogs.message(QStringLiteral("erro ao associar a imagem"));
}

void TFrmDados::nenhum()
{
    // A null QByteArray is stored as the empty logo; a failure is not reported.
    storeLogo(m_dados.TblDados(), QVariant(QMetaType(QMetaType::QByteArray)));
}

} // namespace quelvara
