/*
 * Dialog for attaching pictures and other files to one patient, opening them with the station's
 * default program, and deleting them. Pictures are decoded, re-encoded as BMP bytes and stored in
 * the "Anexo" field of TblAnexos. Other files are copied into m_store, and only the volume,
 * offset, size, name and extension that it returns go into TblAnexoArquivo. showEvent filters both
 * tables to m_patient, and done() cancels unposted rows, drops the filters and empties the
 * recovery folder. To view an attachment, a copy is written into the recovery folder and handed to
 * open(), which reports any failure code.
 */
#include "patients/frm_anexos.h"

#include "data/dm_dados.h"
#include "patients/shell_open.h"
#include "security/owner_only.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara {

namespace {

// Both delete actions ask this question; it holds non-ASCII text, so it is converted with
// fromUtf8.
constexpr auto AskDelete = "confirma a exclusão deste anexo?";
constexpr auto AllFiles = "Todos Arquivos (*)";

// Both grids allow one whole row to be selected at a time, and the last column takes the leftover
// width. The file grid switches that stretch off after its model is attached.
QTableView *newGrid(QWidget *parent, const QString &objectName)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(objectName);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace

// m_store is built from storeBaseFolder before the body runs, so the folders it prepares below
// already belong to this installation.
TFrmAnexos::TFrmAnexos(TDmDados &dados, DialogService &dialogs, qlonglong patient, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_patient(patient)
    , m_store(storeBaseFolder(dados))
{
    setObjectName(QStringLiteral("TFrmAnexos"));
    setWindowTitle(QStringLiteral("Anexos"));
    // openFile is a public member, so the default can be replaced after construction and before
    // any view action runs.
    openFile = openWithDefaultProgram;
    QString error;
    // A failure to prepare the folders is only reported and construction goes on; later store and
    // recover calls report their own errors.
    if (!m_store.prepareFolders(&error))
        m_dialogs.message(error);

    // Pictures ---------------------------------------------------------------------------------------
    auto *pictures = new QGroupBox(QStringLiteral("Anexar Imagens"), this);
    m_pictureGrid = newGrid(pictures, QStringLiteral("GrImagens"));
    // The picture grid shows a single column: the "Nome" field, headed "Descrição do anexo".
    m_pictureModel = new DataGridModel(dados.TblAnexos(), {{QStringLiteral("Nome"), QStringLiteral("Descrição do anexo")}}, this);
    m_pictureGrid->setModel(m_pictureModel);
    m_pictureModel->attach(m_pictureGrid);
    m_picture = new QLabel(pictures);
    m_picture->setObjectName(QStringLiteral("ImgAnexo"));
    m_picture->setFixedSize(260, 200);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setScaledContents(true); // stretched to the box
    auto *pictureRow = new QHBoxLayout;
    pictureRow->addWidget(m_pictureGrid, 1);
    pictureRow->addWidget(m_picture);
    auto *pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(addButton(QStringLiteral("Nova Imagem"), QStringLiteral("BtNovaImagem"), &TFrmAnexos::novaImagem));
    pictureButtons->addWidget(
        addButton(QStringLiteral("Visualizar Imagem"), QStringLiteral("BtVisualizarImagem"), &TFrmAnexos::visualizarImagem));
    pictureButtons->addWidget(
        addButton(QStringLiteral("Excluir"), QStringLiteral("BtExcluirImagem"), &TFrmAnexos::excluirImagem));
    pictureButtons->addStretch();
    auto *pictureLayout = new QVBoxLayout(pictures);
    pictureLayout->addLayout(pictureRow);
    pictureLayout->addLayout(pictureButtons);
    // The picture box follows both a change of current row and a reset of the rows. showPicture
    // also checks isVisible, so signals that arrive while the dialog is hidden only clear the box.
    connect(&dados.TblAnexos(), &TableObject::currentChanged, this, [this] { showPicture(); });
    connect(&dados.TblAnexos(), &TableObject::rowsReset, this, [this] { showPicture(); });

    // Files --------------------------------------------------------------------------------------------
    auto *files = new QGroupBox(QStringLiteral("Anexar arquivos"), this);
    m_fileGrid = newGrid(files, QStringLiteral("GrArquivos"));
    m_fileModel = new DataGridModel(dados.TblAnexoArquivo(),
                                    {{QStringLiteral("ArquivoNome"), QStringLiteral("Nome do Arquivo")},
                                     {QStringLiteral("ArquivoExtensao"), QStringLiteral("Extensão do Arquivo")}},
                                    this);
    m_fileGrid->setModel(m_fileModel);
    m_fileModel->attach(m_fileGrid);
    // The name takes the room the extension leaves.
    m_fileGrid->horizontalHeader()->setStretchLastSection(false);
    m_fileGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_fileGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    auto *fileButtons = new QHBoxLayout;
    fileButtons->addWidget(addButton(QStringLiteral("Novo Arquivo"), QStringLiteral("BtNovoArquivo"), &TFrmAnexos::novoArquivo));
    fileButtons->addWidget(
        addButton(QStringLiteral("Visualizar Arquivo"), QStringLiteral("BtVisualizarArquivo"), &TFrmAnexos::visualizarArquivo));
    fileButtons->addWidget(addButton(QStringLiteral("Excluir"), QStringLiteral("BtExcluirArquivo"), &TFrmAnexos::excluirArquivo));
    fileButtons->addStretch();
    auto *fileLayout = new QVBoxLayout(files);
    fileLayout->addWidget(m_fileGrid);
    fileLayout->addLayout(fileButtons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pictures, 1);
    layout->addWidget(files, 1);
    resize(760, 600);
}

// The recovery folder is emptied here as well as in done(). Copies written for viewing are then
// removed even if the dialog is destroyed without passing through done().
TFrmAnexos::~TFrmAnexos()
{
    m_store.clearRecoveryFolder();
}

// An empty attachmentsFolder setting falls back to the installation folder. Any non-empty value is
// used as it stands.
QString TFrmAnexos::storeBaseFolder(const TDmDados &dados)
{
    const InstallationSettings &settings = dados.settings();
    return settings.attachmentsFolder.isEmpty() ? settings.installationFolder : settings.attachmentsFolder;
}

// autoDefault is off so that Enter in the dialog never fires one of these actions. The object name
// is what button() later looks up.
QPushButton *TFrmAnexos::addButton(const QString &caption, const QString &objectName, void (TFrmAnexos::*action)())
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, action);
    return button;
}

// findChild searches all descendants and returns nullptr when no button has that name.
QPushButton *TFrmAnexos::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

// The patient filter is set again on every show, after the base class has made the dialog visible.
// The showPicture call that follows therefore passes its isVisible check.
void TFrmAnexos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_dados.TblAnexos().setFilter(Filter::equals(QStringLiteral("Paciente"), m_patient));
    m_dados.TblAnexoArquivo().setFilter(Filter::equals(QStringLiteral("Paciente"), m_patient));
    showPicture();
}

// Each table's unposted row is cancelled before its filter is cleared, so the tables are left
// unfiltered and not in edit once the dialog closes.
void TFrmAnexos::done(int result)
{
    for (TableObject *table : {&m_dados.TblAnexos(), &m_dados.TblAnexoArquivo()}) {
        if (table->isEditing())
            table->cancel();
        table->clearFilter();
    }
    m_store.clearRecoveryFolder();
    QDialog::done(result);
}

// The image stays null, and the box is cleared, in each of these cases: the dialog is hidden,
// there is no current row, a row is being edited, or the stored bytes cannot be decoded.
void TFrmAnexos::showPicture()
{
    TableObject &pictures = m_dados.TblAnexos();
    QImage image;
    if (isVisible() && pictures.hasCurrentRow() && !pictures.isEditing())
        image.loadFromData(pictures.value(QStringLiteral("Anexo")).toByteArray());
    if (image.isNull())
        m_picture->clear();
    else
        m_picture->setPixmap(QPixmap::fromImage(image));
}

// With no openFile set, code 0 is used. A message appears only when openFailureMessage returns
// non-empty text for the code.
void TFrmAnexos::open(const QString &path)
{
    const int code = openFile ? openFile(path) : 0;
    const QString message = openFailureMessage(code);
    if (!message.isEmpty())
        m_dialogs.message(message);
}

// Pictures ---------------------------------------------------------------------------------------------

void TFrmAnexos::novaImagem()
{
    // An empty path means the user cancelled the file dialog.
    const QString path = m_dialogs.openFileName(QStringLiteral("Nova Imagem"), QString(), QString::fromLatin1(AllFiles));
    if (path.isEmpty())
        return;
    QImageReader reader(path);
    // Auto-transform applies the orientation stored in the image's metadata, for example EXIF
    // rotation, before the image is re-encoded.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    // Whatever the source format, the picture is converted to 24-bit RGB and saved as BMP into
    // memory, so "Anexo" always holds BMP bytes and any alpha channel is dropped. The error text
    // comes from the reader when decoding failed, and from the buffer otherwise.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) ||
        !image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP")) {
        m_dialogs.message(
            QStringLiteral("não consegui ler a imagem %1: %2")
                .arg(TAnexadorArquivos::fileNameOf(path), image.isNull() ? reader.errorString() : buffer.errorString()));
        return;
    }
    // A cancelled description prompt gives an empty description, and the picture is still saved.
    const QString description =
        m_dialogs.input(QStringLiteral("quelvara pro"), QStringLiteral("informe uma descrição para o anexo")).value_or(QString());
    TableObject &pictures = m_dados.TblAnexos();
    // The && chain stops at the first step that fails. For example, if setValue("Anexo") fails,
    // "Nome" is never set and post() is never called.
    const bool saved = pictures.append() && pictures.setValue(QStringLiteral("Paciente"), m_patient) &&
                       pictures.setValue(QStringLiteral("Arquivo"), QDir::toNativeSeparators(path)) &&
                       pictures.setValue(QStringLiteral("Anexo"), bitmap) &&
                       pictures.setValue(QStringLiteral("Nome"), description) && pictures.post();
    if (!saved) {
        // The error is read before cancel() discards the unposted row.
        const QString error = pictures.lastError();
        pictures.cancel();
        m_dialogs.message(QStringLiteral("não consegui salvar a imagem: %1").arg(error));
    }
    // Refreshed after both success and failure, since the current row has moved to the new row or
    // back.
    showPicture();
}

void TFrmAnexos::visualizarImagem()
{
    TableObject &pictures = m_dados.TblAnexos();
    // Nothing happens with no current row or while a row is being edited, because the stored bytes
    // may be incomplete.
    if (!pictures.hasCurrentRow() || pictures.isEditing())
        return;
    QImage image;
    if (!image.loadFromData(pictures.value(QStringLiteral("Anexo")).toByteArray())) {
        m_dialogs.message(QStringLiteral("este anexo não tem uma imagem que possa ser mostrada."));
        return;
    }
    // Under the file name it was attached with (never a folder of its own), overwriting.
    QString name = TAnexadorArquivos::fileNameOf(pictures.value(QStringLiteral("Arquivo")).toString());
    // Control characters below 0x20 are removed from the name. For example, "foto\t1.png" becomes
    // "foto1.png".
    name.removeIf([](QChar c) { return c.unicode() < 0x20; });
    // A name left empty, or reduced to "." or "..", would not name a file inside the recovery
    // folder, so "anexo.bmp" is used instead.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("anexo.bmp");
    // The recovery folder is made owner-only before any copy is written into it.
    makeOwnerOnlyFolder(m_store.recoveryFolder());
    const QString target = QDir(m_store.recoveryFolder()).filePath(name);
    // If the lowercased extension is a format Qt can write, the format is left empty and the
    // writer picks it from the target file's suffix. For example, "foto.png" is written as PNG,
    // while "foto.xyz" gets BMP bytes under that same name.
    const QByteArray format =
        QImageWriter::supportedImageFormats().contains(TAnexadorArquivos::extensionOf(name).toLower().toLatin1())
            ? QByteArray()
            : QByteArrayLiteral("BMP");
    QFile file(target);
    // The file is created with owner-only permissions, those permissions are enforced again with
    // restrictToOwner, and only then is the image written. Any of the three steps failing gives
    // the same message.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, OwnerOnly) || !restrictToOwner(target) ||
        !image.save(&file, format.isEmpty() ? nullptr : format.constData())) {
        m_dialogs.message(QStringLiteral("não consegui gravar %1").arg(QDir::toNativeSeparators(target)));
        return;
    }
    open(target);
}

void TFrmAnexos::excluirImagem()
{
    TableObject &pictures = m_dados.TblAnexos();
    // The default answer is No, so pressing Enter keeps the attachment.
    if (!pictures.hasCurrentRow() || !m_dialogs.question(QString::fromUtf8(AskDelete), DefaultAnswer::No))
        return;
    if (!pictures.remove())
        m_dialogs.message(pictures.lastError());
    // The box is refreshed because the current row changed after the removal.
    showPicture();
}

// Files -------------------------------------------------------------------------------------------------

void TFrmAnexos::novoArquivo()
{
    const QString path = m_dialogs.openFileName(QStringLiteral("Novo Arquivo"), QString(), QString::fromLatin1(AllFiles));
    if (path.isEmpty())
        return;
    QString error;
    // m_store copies the file's bytes into its volumes. On success it returns where they landed
    // (volume and offset), plus the size, name and extension.
    const std::optional<StoredFile> stored = m_store.store(path, &error);
    if (!stored) {
        m_dialogs.message(error);
        return;
    }
    TableObject &files = m_dados.TblAnexoArquivo();
    // "Start" keeps the offset and "Indice" keeps the volume. visualizarArquivo reads these same
    // fields back to locate the bytes.
    const bool saved = files.append() && files.setValue(QStringLiteral("Paciente"), m_patient) &&
                       files.setValue(QStringLiteral("Start"), stored->offset) &&
                       files.setValue(QStringLiteral("Indice"), stored->volume) &&
                       files.setValue(QStringLiteral("ArquivoNome"), stored->name) &&
                       files.setValue(QStringLiteral("ArquivoExtensao"), stored->extension) &&
                       files.setValue(QStringLiteral("ArquivoTamanho"), stored->size) && files.post();
    if (!saved) {
        const QString failure = files.lastError();
        files.cancel();
        m_dialogs.message(QStringLiteral("não consegui salvar o anexo: %1").arg(failure));
    }
}

// Rebuilds the StoredFile from the row, mirroring what novoArquivo saved. recover then writes a
// copy into the recovery folder and returns that copy's path.
void TFrmAnexos::visualizarArquivo()
{
    TableObject &files = m_dados.TblAnexoArquivo();
    if (!files.hasCurrentRow() || files.isEditing())
        return;
    StoredFile file;
    file.name = files.value(QStringLiteral("ArquivoNome")).toString();
    file.extension = files.value(QStringLiteral("ArquivoExtensao")).toString();
    file.size = files.value(QStringLiteral("ArquivoTamanho")).toLongLong();
    file.volume = files.value(QStringLiteral("Indice")).toInt();
    file.offset = files.value(QStringLiteral("Start")).toLongLong();
    QString error;
    const std::optional<QString> copy = m_store.recover(file, &error);
    if (!copy) {
        m_dialogs.message(error);
        return;
    }
    open(*copy);
}

void TFrmAnexos::excluirArquivo()
{
    TableObject &files = m_dados.TblAnexoArquivo();
    // Same guard as excluirImagem. There is no preview to refresh for files.
    if (!files.hasCurrentRow() || !m_dialogs.question(QString::fromUtf8(AskDelete), DefaultAnswer::No))
        return;
    if (!files.remove())
        m_dialogs.message(files.lastError());
}

} // namespace quelvara
