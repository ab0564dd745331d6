/*
 * Implements the scripted operator. Each question the program asks is first recorded as one
 * tab-separated event line, then answered from the front of a queue of parsed replies. A missing
 * or unfitting reply ends the call with ScriptError. eventField and VisibleText flatten the texts
 * that go into those lines, so one event stays one line whatever a message quotes. Replies must be
 * queued ahead of the questions that take them, in the order the questions come.
 */
#include "interaction.h"

#include <algorithm>

namespace tv {

QString eventField(const QString& text) {
    // The CRLF pair is replaced before the lone characters, so "a\r\nb" becomes "a\nb" with one
    // written break, not two. Tabs become spaces because a tab separates the fields of an event.
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    s.replace('\n', QStringLiteral("\\n"));
    s.replace('\r', QStringLiteral("\\n"));
    s.replace('\t', ' ');
    return VisibleText(s);
}

bool IsBidiControl(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E ||
           u == 0x200F || u == 0x061C;
}

QString VisibleText(const QString& text) {
    auto hidden = [](QChar c) {
        return (c.category() == QChar::Other_Control && c != u'\n' && c != u'\r' && c != u'\t') ||
               IsBidiControl(c);
    };
    // Most texts hold nothing to write out, so they come back as they are, without building a
    // copy.
    if (std::none_of(text.begin(), text.end(), hidden)) return text;
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!hidden(c))
            out += c;
        else if (c.unicode() == 0)
            out += QLatin1String("\\0");
        else if (c.unicode() > 0xFF)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    }
    return out;
}

std::optional<ScriptedInteraction::Reply> ScriptedInteraction::parseReply(const QString& answer) {
    using K = Reply::Kind;
    // The five keywords match in any case. The "text=" and "file=" prefixes must be lower case,
    // and what follows them is kept exactly, even when it is empty.
    const QString lower = answer.toLower();
    if (lower == "yes") return Reply{K::Button, Answer::Yes, {}};
    if (lower == "no") return Reply{K::Button, Answer::No, {}};
    if (lower == "ok") return Reply{K::Button, Answer::Ok, {}};
    if (lower == "retry") return Reply{K::Button, Answer::Retry, {}};
    if (lower == "cancel") return Reply{K::Cancel, Answer::Cancel, {}};
    if (answer.startsWith("text=")) return Reply{K::Text, Answer::Ok, answer.mid(5)};
    if (answer.startsWith("file=")) return Reply{K::File, Answer::Ok, answer.mid(5)};
    return std::nullopt;
}

void ScriptedInteraction::queue(const QString& answer) {
    auto reply = parseReply(answer);
    // A bad answer queues nothing, so the replies already queued keep their order.
    if (!reply) throw ScriptError{QStringLiteral("unknown answer: ") + answer};
    queue(*reply);
}

QStringList ScriptedInteraction::takeEvents() {
    QStringList out;
    out.swap(events_);
    return out;
}

QStringList ScriptedInteraction::messages() const {
    QStringList out;
    for (const QString& e : events_)
        if (e.startsWith(QStringLiteral("MESSAGE\t"))) out << e;
    return out;
}

void ScriptedInteraction::record(const QString& line) {
    // The line is stored before the callback runs, so a callback that reads events() already sees
    // it.
    events_ << line;
    if (onEvent) onEvent(line);
}

void ScriptedInteraction::fail(const QString& why) {
    // The callback only learns the reason; the throw follows in every case, so an unanswerable
    // question never returns to the program.
    if (onFailure) onFailure(why);
    throw ScriptError{why};
}

Answer ScriptedInteraction::message(const QString& text, const QString& title, Icon,
                                    Buttons buttons) {
    const QString shownTitle = title.isEmpty() ? kAppTitle : title;
    record(QStringLiteral("MESSAGE\t") + eventField(shownTitle) + '\t' + eventField(text));
    using K = Reply::Kind;
    if (buttons == Buttons::Ok) {
        // A box with OK alone needs no answer; an "ok" queued for it is taken.
        if (!replies_.empty() && replies_.front().kind == K::Button &&
            replies_.front().button == Answer::Ok)
            replies_.pop_front();
        // Any other reply at the front, such as a queued "yes", stays queued for the next
        // question.
        return Answer::Ok;
    }
    // For every other button set the front reply is required and is checked before it is taken;
    // when it does not fit, fail throws first and the reply stays queued.
    if (replies_.empty()) fail(QStringLiteral("no answer queued for the question: ") + text);
    Reply r = replies_.front();
    // Cancel fits every set with a Cancel button, so not YesNo. A button reply must be one the box
    // shows: "retry" fits RetryCancel, but "no" there fails.
    const bool allowed = [&] {
        if (r.kind == K::Cancel)
            return buttons == Buttons::OkCancel || buttons == Buttons::YesNoCancel ||
                   buttons == Buttons::RetryCancel;
        if (r.kind != K::Button) return false;
        switch (buttons) {
            case Buttons::OkCancel:
                return r.button == Answer::Ok;
            case Buttons::YesNo:
            case Buttons::YesNoCancel:
                return r.button == Answer::Yes || r.button == Answer::No;
            case Buttons::RetryCancel:
                return r.button == Answer::Retry;
            case Buttons::Ok:
                return true;
        }
        return false;
    }();
    if (!allowed) fail(QStringLiteral("the queued answer does not fit the question: ") + text);
    replies_.pop_front();
    return r.kind == K::Cancel ? Answer::Cancel : r.button;
}

std::optional<QString> ScriptedInteraction::input(const QString& prompt, const QString& title,
                                                  const QString&) {
    record(QStringLiteral("INPUT\t") + eventField(title.isEmpty() ? kAppTitle : title) + '\t' +
           eventField(prompt));
    // The default text is ignored. A "text=" reply gives its text, possibly empty, and "cancel"
    // gives nullopt.
    if (replies_.empty()) fail(QStringLiteral("no answer queued for the input box: ") + prompt);
    Reply r = replies_.front();
    if (r.kind != Reply::Kind::Text && r.kind != Reply::Kind::Cancel)
        fail(QStringLiteral("the queued answer does not fit the input box: ") + prompt);
    replies_.pop_front();
    if (r.kind == Reply::Kind::Cancel) return std::nullopt;
    return r.text;
}

QString ScriptedInteraction::fileChoice(const QString& title) {
    // Open and save share this path and ignore the filter and start path. A cancel yields an empty
    // text, and so does a "file=" with nothing after it.
    record(QStringLiteral("FILE\t") + eventField(title));
    if (replies_.empty()) fail(QStringLiteral("no answer queued for the file dialog: ") + title);
    Reply r = replies_.front();
    if (r.kind != Reply::Kind::File && r.kind != Reply::Kind::Cancel)
        fail(QStringLiteral("the queued answer does not fit the file dialog: ") + title);
    replies_.pop_front();
    return r.kind == Reply::Kind::Cancel ? QString() : r.text;
}

QString ScriptedInteraction::openFileName(const QString& title, const QString&, const QString&) {
    return fileChoice(title);
}

QString ScriptedInteraction::saveFileName(const QString& title, const QString&, const QString&) {
    return fileChoice(title);
}

PrintChoice ScriptedInteraction::choosePrinter(const QString& title) {
    record(QStringLiteral("PRINT\t") + eventField(title));
    if (replies_.empty()) fail(QStringLiteral("no answer queued for the print dialog: ") + title);
    const Reply r = replies_.front();
    PrintChoice choice;
    using K = Reply::Kind;
    // An empty "file=" is not a file target, and being neither an ok button nor a cancel, it
    // fails. A "cancel" keeps the default choice, whose target is Cancel.
    if (r.kind == K::File && !r.text.isEmpty()) {
        choice.target = PrintChoice::Target::File;
        choice.file = r.text;
    } else if (r.kind == K::Button && r.button == Answer::Ok) {
        choice.target = PrintChoice::Target::Printer;
    } else if (r.kind != K::Cancel) {
        fail(QStringLiteral("the queued answer does not fit the print dialog: ") + title);
    }
    replies_.pop_front();
    return choice;
}

void ScriptedInteraction::endProgram(const QString& reason) {
    // Only the first end counts: later calls record no event and do not call onEnd again.
    if (endReason_) return;
    endReason_ = reason;
    record(QStringLiteral("END\t") + eventField(reason));
    if (onEnd) onEnd(reason);
}

}  // namespace tv
