#pragma once

// The one way logic speaks to the operator: message boxes, the input box, file choices, the
// busy cursor and the end of the program. Windows get the Qt form; tests and the headless driver
// get ScriptedInteraction, which records what the operator would see and answers from a queue.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>

namespace tv {

// The title of message boxes that name none, as the program's own title.
inline const QString kAppTitle = QStringLiteral("TERAVOLK");

enum class Icon { None, Information, Question, Exclamation, Critical };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

// Where a print goes, as the operator chose it in the print dialog.
struct PrintChoice {
    enum class Target { Cancel, Printer, File } target = Target::Cancel;
    QString printerName;  // empty: the default printer
    QString file;         // Target::File: a PDF file
    int copies = 1;
    bool landscape = false;
};

class Interaction {
  public:
    virtual ~Interaction() = default;

    // A message box; returns the button pressed. An empty title shows the program's title.
    virtual Answer message(const QString& text, const QString& title = {}, Icon icon = Icon::None,
                           Buttons buttons = Buttons::Ok) = 0;
    // The input box; nullopt when the operator cancels.
    virtual std::optional<QString> input(const QString& prompt, const QString& title = {},
                                         const QString& defaultText = {}) = 0;
    // The input box for a password or access code: what is typed is not shown. A form without
    // a screen answers it as the plain input box.
    virtual std::optional<QString> secretInput(const QString& prompt, const QString& title = {}) {
        return input(prompt, title);
    }
    // File choices; an empty text when the operator cancels. `filter` is in Qt's form
    // ("Text files (*.txt);;All files (*)").
    virtual QString openFileName(const QString& title, const QString& filter,
                                 const QString& startPath = {}) = 0;
    virtual QString saveFileName(const QString& title, const QString& filter,
                                 const QString& startPath = {}) = 0;
    // The print dialog: which printer, or which PDF file, a print titled `title` goes to. A
    // form that cannot show one prints nothing.
    virtual PrintChoice choosePrinter(const QString& title) {
        (void)title;
        return {};
    }
    // The hourglass while a long operation runs.
    virtual void setBusy(bool busy) = 0;
    // Ends the program (the operator's exit, or a start-up that cannot go on).
    virtual void endProgram(const QString& reason) = 0;
};

// Keeps the busy cursor up for a scope; set back on every way out.
class BusyCursor {
  public:
    explicit BusyCursor(Interaction& ui) : ui_(ui) { ui_.setBusy(true); }
    ~BusyCursor() { ui_.setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

  private:
    Interaction& ui_;
};

// Raised by the scripted form when the script cannot answer what the program asks. It is not a
// std::exception on purpose: handlers that trap the program's own errors must not swallow it.
struct ScriptError {
    QString what;
};

class ScriptedInteraction final : public Interaction {
  public:
    struct Reply {
        enum class Kind { Button, Text, File, Cancel } kind;
        Answer button = Answer::Ok;
        QString text;
    };

    // Parses "yes", "no", "ok", "cancel", "retry", "text=...", "file=PATH". For the print
    // dialog "ok" is the default printer and "file=PATH" a PDF file.
    static std::optional<Reply> parseReply(const QString& answer);

    void queue(const Reply& reply) { replies_.push_back(reply); }
    void queue(const QString& answer);  // parseReply, ScriptError on a bad one
    bool hasQueuedReplies() const { return !replies_.empty(); }

    // Every event as one line: "MESSAGE\ttitle\ttext", "INPUT\ttitle\tprompt",
    // "FILE\ttitle", "PRINT\ttitle", "END\treason". Line breaks inside texts are written as "\n".
    const QStringList& events() const { return events_; }
    QStringList takeEvents();
    QStringList messages() const;  // the MESSAGE lines only
    // Called with each event as it happens (the driver prints them at once).
    std::function<void(const QString&)> onEvent;
    // Called when a question finds no reply; the default throws ScriptError.
    std::function<void(const QString&)> onFailure;

    bool busy() const { return busy_; }
    std::optional<QString> endReason() const { return endReason_; }
    std::function<void(const QString&)> onEnd;

    Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    QString openFileName(const QString& title, const QString& filter,
                         const QString& startPath) override;
    QString saveFileName(const QString& title, const QString& filter,
                         const QString& startPath) override;
    PrintChoice choosePrinter(const QString& title) override;
    void setBusy(bool busy) override { busy_ = busy; }
    void endProgram(const QString& reason) override;

  private:
    void record(const QString& line);
    [[noreturn]] void fail(const QString& why);
    QString fileChoice(const QString& title);

    std::deque<Reply> replies_;
    QStringList events_;
    bool busy_ = false;
    std::optional<QString> endReason_;
};

// One line of an event: tabs and line breaks inside texts would break the line format; other
// control characters are written as VisibleText writes them.
QString eventField(const QString& text);

// The text with every control character other than a line end or a tab written out: NUL as
// "\0", the others as "\xHH", and the bidi controls as "\uHHHH". A message quotes files and a
// gateway's answers; a NUL there would end the text where it is shown or printed, other controls
// would hide or garble it, and a bidi control would show the rest of it reversed or reordered.
QString VisibleText(const QString& text);

// A character that only changes the direction in which the text around it is shown: the
// embeddings, overrides and isolates (U+202A..U+202E, U+2066..U+2069) and the marks (U+200E,
// U+200F, U+061C).
bool IsBidiControl(QChar c);

}  // namespace tv
