#include "widgets/input_rules.h"

#include "domain/phone_number.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>

namespace quelvara {

namespace {

// Which positions of a mask's text take a typed character (the others are its literals), and the
// character shown in an empty position.
struct MaskPositions {
    QList<bool> typed;
    QChar blank = u' ';
};

MaskPositions maskPositions(const QString &mask)
{
    static const QString placeholders = QStringLiteral("AaNnXx90Dd#HhBb");
    MaskPositions positions;
    const qsizetype semicolon = mask.lastIndexOf(u';');
    QString body = mask;
    if (semicolon >= 0 && semicolon + 1 < mask.size() && (semicolon == 0 || mask.at(semicolon - 1) != u'\\')) {
        positions.blank = mask.at(semicolon + 1);
        body = mask.left(semicolon);
    }
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == u'\\' && i + 1 < body.size()) {
            positions.typed.append(false);
            ++i;
        } else if (c == u'<' || c == u'>' || c == u'!') {
            continue; // case switches take no position
        } else {
            positions.typed.append(placeholders.contains(c));
        }
    }
    return positions;
}

bool isPhoneMask(const QString &mask)
{
    const QString body = mask.section(u';', 0, 0);
    return body == QStringLiteral("(99)9999-9999") || body == QStringLiteral("(99)99999-9999");
}

// Puts the cursor of every masked box where typing can start when it is clicked (see the header).
class MaskedBoxClicks : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            if (auto *box = qobject_cast<QLineEdit *>(watched); box && !box->inputMask().isEmpty()) {
                // After the box's own handling, which put the cursor where the click fell.
                static_cast<QObject *>(box)->event(event); // QObject::event is public
                if (!box->hasSelectedText())
                    if (const int position = maskedClickPosition(box, box->cursorPosition());
                        position >= 0 && position != box->cursorPosition())
                        box->setCursorPosition(position);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void installMaskedBoxClicks()
{
    qApp->installEventFilter(new MaskedBoxClicks(qApp));
}

} // namespace

// Every program that has windows gets the rule of clicks into masked boxes as its application starts.
Q_COREAPP_STARTUP_FUNCTION(installMaskedBoxClicks)

void setEntryMask(QLineEdit *box, const QString &mask)
{
    if (isPhoneMask(mask)) {
        box->setInputMask(QString());
        box->setValidator(new PhoneValidator(box));
        return;
    }
    box->setInputMask(mask);
}

QValidator::State PhoneValidator::validate(QString &input, int &position) const
{
    QString digits;
    int digitsBefore = 0;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (c.isDigit()) {
            digits += c;
            if (i < position)
                ++digitsBefore;
        } else if (!QStringLiteral("()- ").contains(c)) {
            return Invalid;
        }
    }
    if (digits.size() > 11)
        return Invalid;
    input = phoneText(digits);
    // The cursor stays after the same digit it followed.
    position = 0;
    for (int seen = 0; position < input.size() && seen < digitsBefore; ++position)
        if (input.at(position).isDigit())
            ++seen;
    return digits.isEmpty() || isWholePhone(digits) ? Acceptable : Intermediate;
}

int maskedClickPosition(const QLineEdit *box, int clicked)
{
    if (box->inputMask().isEmpty())
        return -1;
    const MaskPositions mask = maskPositions(box->inputMask());
    const QString shown = box->displayText();
    int next = 0; // just after the last character typed
    for (int i = 0; i < shown.size() && i < mask.typed.size(); ++i)
        if (mask.typed.at(i) && shown.at(i) != mask.blank)
            next = i + 1;
    return qMin(clicked, next);
}

QValidator::State UpperCaseValidator::validate(QString &input, int &) const
{
    input = input.toUpper();
    return Acceptable;
}

void typeInUpperCase(QLineEdit *edit)
{
    edit->setValidator(new UpperCaseValidator(edit));
}

QLineEdit *incompleteMaskedBox(const QList<QLineEdit *> &boxes)
{
    for (QLineEdit *box : boxes) {
        if (!box || (box->inputMask().isEmpty() && !qobject_cast<const PhoneValidator *>(box->validator())) ||
            box->hasAcceptableInput())
            continue;
        const QString text = box->text();
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            return box;
    }
    return nullptr;
}

} // namespace quelvara
