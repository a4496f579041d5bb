#pragma once
// TFrmAnexos, "Anexos": a patient's attachments — pictures kept in the database (anexos) and
// files kept in the attachment store's volumes (arquivos_anexos). Created for one use, on one
// patient, by the clinical record (or any window holding the patient).
#include "patients/attachment_store.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTableView;

namespace quelvara {

class DataGridModel;
class DialogService;
class TDmDados;

class TFrmAnexos : public QDialog {
    Q_OBJECT
public:
    TFrmAnexos(TDmDados &dados, DialogService &dialogs, qlonglong patient, QWidget *parent = nullptr);
    ~TFrmAnexos() override;

    // The attachment store of this installation: "anexos" and "AnexosRecuperados" in the
    // attachments folder of the settings, or else the installation folder.
    static QString storeBaseFolder(const TDmDados &dados);

    // Hands a file to the station's default program; 0 when it was opened, else a failure code
    // (see shell_open.h). Tests put their own in.
    std::function<int(const QString &path)> openFile;

    const TAnexadorArquivos &store() const { return m_store; }
    QTableView *pictureGrid() const { return m_pictureGrid; }
    QTableView *fileGrid() const { return m_fileGrid; }
    QLabel *pictureBox() const { return m_picture; }
    QPushButton *button(const QString &objectName) const;

public Q_SLOTS:
    void novaImagem();
    void visualizarImagem();
    void excluirImagem();
    void novoArquivo();
    void visualizarArquivo();
    void excluirArquivo();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void showPicture();
    void open(const QString &path);
    QPushButton *addButton(const QString &caption, const QString &objectName, void (TFrmAnexos::*action)());

    TDmDados &m_dados;
    DialogService &m_dialogs;
    qlonglong m_patient;
    TAnexadorArquivos m_store;
    QTableView *m_pictureGrid;
    QTableView *m_fileGrid;
    DataGridModel *m_pictureModel;
    DataGridModel *m_fileModel;
    QLabel *m_picture;
};

} // namespace quelvara
