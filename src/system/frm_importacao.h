#pragma once
// TFrmImportacao, "Importação / Exportação": new records of thirteen core tables exported to a
// record exchange file (".cli") and imported from one, skipping ("Pulo") or copying ("Copio")
// the lines equal to this database's own records. It works on a connection of its own (the
// station's exchange connection of the settings; by default the clinic database itself).
#include "data/record_exchange.h"

#include <QDialog>

class QFileSystemModel;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace quelvara {

class DialogService;
class TDmDados;

class TFrmImportacao : public QDialog {
    Q_OBJECT
public:
    TFrmImportacao(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);

    static constexpr auto Module = "importação/exportação";

    // The folder chosen in the folder list.
    QString exportFolder() const;
    void setExportFolder(const QString &folder);
    QRadioButton *puloOption() const { return m_pulo; }
    QRadioButton *copioOption() const { return m_copio; }
    QPushButton *exportButton() const { return m_exportar; }
    QPushButton *importButton() const { return m_importar; }

public Q_SLOTS:
    void exportar();
    void importar();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    QFileSystemModel *m_folders = nullptr; // while shown
    QString m_folder;                     // the folder chosen, while hidden
    QTreeView *m_folderList;
    QPushButton *m_exportar;
    QRadioButton *m_pulo;
    QRadioButton *m_copio;
    QPushButton *m_importar;
};

} // namespace quelvara
