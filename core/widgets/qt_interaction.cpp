/*
 * Carries out the program's operator interaction with standard Qt dialogs: message boxes, text and
 * secret input, open and save file choice, printer choice, the busy cursor and ending the program.
 * Every dialog is parented to the active modal widget or else the active window, so it opens over
 * whatever the operator is using. busy_ is the state shared by these methods: setBusy pushes or
 * pops the wait cursor only on a real change, and message() and choosePrinter() lift the wait
 * cursor while they wait for the operator and put it back afterwards.
 */
#include "qt_interaction.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace tv {

namespace {

// A modal dialog that is open, such as the login, comes first so the new box stacks above it; with
// neither, the box is top-level.
QWidget* dialogParent() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    return QApplication::activeWindow();
}

// The input box; what is typed shows as `echo` says. nullopt when the operator cancels.
std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                QLineEdit::EchoMode echo, const QString& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(dialogParent(), title.isEmpty() ? kAppTitle : title,
                                               prompt, echo, defaultText, &ok);
    // Cancel gives nullopt, while OK with an empty box gives an empty string, so callers can tell
    // the two apart.
    if (!ok) return std::nullopt;
    return text;
}

}  // namespace

Answer QtInteraction::message(const QString& text, const QString& title, Icon icon,
                              Buttons buttons) {
    QMessageBox box(dialogParent());
    // An empty title falls back to the application title.
    box.setWindowTitle(VisibleText(title.isEmpty() ? kAppTitle : title));
    // Messages quote files and the gateway's answers: a text that looks like HTML is still shown
    // as the characters it holds, and nothing in it is hidden.
    box.setTextFormat(Qt::PlainText);
    box.setText(VisibleText(text));
    switch (icon) {
        case Icon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case Icon::Exclamation:
            // Exclamation maps to Qt's warning icon.
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
    }
    switch (buttons) {
        case Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case Buttons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case Buttons::RetryCancel:
            box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
            break;
    }
    // The busy cursor must not hide that the program waits for the operator.
    const bool wasBusy = busy_;
    // Dropping and restoring the cursor through setBusy keeps Qt's stack of override cursors
    // balanced.
    if (wasBusy) setBusy(false);
    const int pressed = box.exec();
    if (wasBusy) setBusy(true);
    switch (pressed) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        case QMessageBox::Retry:
            return Answer::Retry;
        // A result not matched above, such as the box closed without a button, counts as Ok when
        // Ok was the only button; otherwise it is Ok only if Ok was pressed, else Cancel.
        default:
            return buttons == Buttons::Ok
                       ? Answer::Ok
                       : (pressed == QMessageBox::Ok ? Answer::Ok : Answer::Cancel);
    }
}

std::optional<QString> QtInteraction::input(const QString& prompt, const QString& title,
                                            const QString& defaultText) {
    return inputBox(prompt, title, QLineEdit::Normal, defaultText);
}

std::optional<QString> QtInteraction::secretInput(const QString& prompt, const QString& title) {
    return inputBox(prompt, title, QLineEdit::Password, QString());
}

QString QtInteraction::openFileName(const QString& title, const QString& filter,
                                    const QString& startPath) {
    // QFileDialog returns an empty string on cancel, which callers take as no choice.
    return QFileDialog::getOpenFileName(dialogParent(), title, startPath, filter);
}

QString QtInteraction::saveFileName(const QString& title, const QString& filter,
                                    const QString& startPath) {
    return QFileDialog::getSaveFileName(dialogParent(), title, startPath, filter);
}

PrintChoice QtInteraction::choosePrinter(const QString& title) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintDialog dialog(&printer, dialogParent());
    dialog.setWindowTitle(title);
    const bool wasBusy = busy_;
    if (wasBusy) setBusy(false);
    const int result = dialog.exec();
    if (wasBusy) setBusy(true);
    PrintChoice choice;
    // On cancel the choice is returned default-constructed.
    if (result != QDialog::Accepted) return choice;
    // A PDF output with a file name means printing to that file; anything else counts as the named
    // printer.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        choice.target = PrintChoice::Target::File;
        choice.file = printer.outputFileName();
    } else {
        choice.target = PrintChoice::Target::Printer;
        choice.printerName = printer.printerName();
    }
    choice.copies = printer.copyCount();
    choice.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    return choice;
}

void QtInteraction::setBusy(bool busy) {
    // Repeated calls with the same state do nothing, so each setOverrideCursor is matched by
    // exactly one restoreOverrideCursor.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtInteraction::endProgram(const QString& reason) {
    // Only the first call counts: its reason is kept and later calls neither overwrite it nor ask
    // to quit again.
    if (endReason_) return;
    endReason_ = reason;
    QCoreApplication::exit(0);
    // Start-up may end the program before the event loop runs; the queued quit ends it then.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace tv
