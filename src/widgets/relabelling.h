#pragma once
// Relabelling of captions with campos.properties, the clinic's own words for the program's.
//
// Every name of the file, in file order, is looked for (ignoring case) in a caption; where it
// occurs, the caption becomes the text before it, the name's value, one blank, and the text
// after the character that follows the name (that character — normally the blank or the
// punctuation after the word — is dropped). Each match rebuilds the caption from the original
// text, so when several names occur only the last matching entry in file order counts.
//
// Windows relabel their plain labels each time they become active (installRelabelling);
// buttons, group boxes, grid titles, data-bound texts and window captions keep their texts.
// Reports built by such windows pass the texts of their fixed labels through caption().
#include <QString>

class QWidget;

namespace quelvara {

class InstallationSettings;
class TPropertyFile;

// The object name of the patient window's CPF box: when the file gives "cpf" a value, the walk
// lifts that box's input mask so that any document number can be typed.
inline constexpr auto PatientCpfBoxName = "EdCpf";
// Windows whose object name contains this are patient windows for that rule.
inline constexpr auto PatientWindowName = "FrmPacientes";

// The rule itself, on a caption and the entries of a file.
QString relabelCaption(const QString &caption, const TPropertyFile &file);

class Relabelling {
public:
    static constexpr auto FileName = "campos.properties";

    explicit Relabelling(QString filePath)
        : m_filePath(std::move(filePath))
    {
    }
    // campos.properties in the installation folder.
    static Relabelling forInstallation(const InstallationSettings &settings);

    QString filePath() const { return m_filePath; }

    // The caption as the file relabels it now; unchanged when the file is missing or cannot
    // be read.
    QString caption(const QString &text) const;

    // The walk over a window's controls, depth first, with the file as it is now: the patient
    // window's CPF box loses its mask (see PatientCpfBoxName), and every plain label is
    // relabelled. A label keeps its own text apart: each walk relabels that text afresh, so a
    // value that contains its own name ("nome=Nome completo") does not grow at every
    // activation, and removing an entry from the file gives the label its text back. Text the
    // window itself puts into a label later becomes that label's own text.
    void walk(QWidget *window) const;

private:
    QString m_filePath;
};

// Relabels window each time it is shown or becomes active (also again when a dialog box over it
// closes). The handler belongs to the window.
void installRelabelling(QWidget *window, const Relabelling &relabelling);

} // namespace quelvara
