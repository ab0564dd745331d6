// The closing-rate entry window typed into as the driver types: keys go one after the other to
// the focused control, shortcut keys first, without the event loop running between them. No Qt
// warning of the grid's editors may come of it, and the rates typed are the ones saved.

#include "closing_rate_entry_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "app_context.h"
#include "grid.h"
#include "interaction.h"
#include "oracle_values.h"
#include "session.h"
#include "temp_install.h"

Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString& text,
                                               bool autorep, ushort count);

namespace tv {
namespace {

// The Qt messages given while an object of this lives.
class QtMessages {
  public:
    QtMessages() {
        caught_ = &messages_;
        previous_ = qInstallMessageHandler(&QtMessages::keep);
    }
    ~QtMessages() {
        qInstallMessageHandler(previous_);
        caught_ = nullptr;
    }
    // Those about the grids' editors.
    QStringList aboutEditors() const {
        QStringList found;
        for (const QString& m : messages_)
            if (m.contains("editor") || m.contains("editing failed")) found << m;
        return found;
    }

  private:
    static void keep(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (caught_) *caught_ << message;
    }
    static inline QStringList* caught_ = nullptr;
    QStringList messages_;
    QtMessageHandler previous_ = nullptr;
};

class ClosingRateEntryTest : public ::testing::Test {
  protected:
    ClosingRateEntryTest() {
        const QDate today = QDate::currentDate();
        ctx.session().WorkingDate = ddMmYyyy(today);
        int tradeNo = 1;
        for (const char* symbol : {"AUDINR", "CADINR", "CHFINR", "EURINR"})
            install.db().exec(
                "INSERT INTO SYSADM.COTRNMAST (TRADENO, CLIENTCODE, EXCHANGE, INSTRUMENT_TYPE, "
                "SYMBOL, EXPIRYDATE, SECURITYNAME, OPTIONTYPE, STRIKEPRICE, TRN_QTY, TRADEPRICE, "
                "TRADE_DATE, TRADESTATUS, MULTIPLIER) VALUES (?, 'C1', 'NSE', 'FUTCUR', ?, "
                "'2030-01-29', ?, 'FX', 0, 1000, 90, ?, '11', 1)",
                {tradeNo++, symbol, QString("FUTCUR") + symbol + "29JAN2030", isoDateText(today)});
    }

    // key:CONTROL=KEYS of the driver: the focus goes to the control, then each key goes to the
    // focused control of its window ({ENTER}, {DOWN}, {F9}, ... by name).
    static void type(QWidget* control, const QString& keys) {
        static const QMap<QString, int> named = {{"ENTER", Qt::Key_Return}, {"LEFT", Qt::Key_Left},
                                                 {"RIGHT", Qt::Key_Right},  {"UP", Qt::Key_Up},
                                                 {"DOWN", Qt::Key_Down},    {"F8", Qt::Key_F8},
                                                 {"F9", Qt::Key_F9},        {"TAB", Qt::Key_Tab}};
        QWidget* window = control->window();
        QApplication::setActiveWindow(window);
        control->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < keys.size(); ++i) {
            int key = keys[i].unicode();
            QString text = keys[i];
            if (keys[i] == '{') {
                const int close = keys.indexOf('}', i);
                key = named.value(keys.mid(i + 1, close - i - 1));
                text = key == Qt::Key_Return ? "\r" : key == Qt::Key_Tab ? "\t" : "";
                i = close;
            }
            QPointer<QWidget> target = control;
            if (QWidget* f = QApplication::focusWidget(); f && f->window() == window) target = f;
            if (qt_sendShortcutOverrideEvent(target, 0, key, Qt::NoModifier, text, false, 1))
                continue;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(target, &press);
            if (!target) continue;
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(target, &release);
        }
    }

    QStringList savedRates() {
        return testing::QueryRows(
            install.db(), "SELECT CONTNAME, CLOSPRICE FROM SYSADM.CODAILYPRICE ORDER BY CONTNAME");
    }

    testing::TempInstall install;
    ScriptedInteraction ui;
    AppContext ctx{install.settings(), ui};
};

TEST_F(ClosingRateEntryTest, TypingMovingAndSavingGiveNoEditorWarnings) {
    // A step is a control and its keys (nullptr: Text4, the other box of the window) or a click
    // on a cell; the event loop runs between steps, as between the driver's steps.
    struct Step {
        const char* keys;  // nullptr: click on (col, row)
        int col = 0, row = 0;
        bool toText4 = false;
    };
    struct Case {
        const char* what;
        QList<Step> steps;
        QStringList saved;  // CLOSPRICE of AUDINR, CADINR, CHFINR, EURINR
    } cases[] = {
        // Enter commits its editor later, from the event loop: by then a move or a save has
        // closed it and opened the next.
        {"enter, then a move", {{"7{ENTER}{DOWN}8{ENTER}{F9}"}}, {"7", "8", "0", "0"}},
        {"enter, then a save", {{"7{ENTER}{F9}"}}, {"7", "0", "0", "0"}},
        {"enter, then moves back", {{"{DOWN}{DOWN}5{ENTER}{UP}{LEFT}6{F9}"}}, {"6", "0", "5", "0"}},
        {"enter, then a new list", {{"7{ENTER}{F8}{DOWN}9{F9}"}}, {"0", "9", "0", "0"}},
        // Back into the grid from the other box: the move to the first price opens its editor,
        // which the grid's own edit must leave open.
        {"back from the other box",
         {{"", 0, 0, true}, {nullptr, 6, 3}, {"4{F9}"}},
         {"4", "0", "0", "0"}},
    };
    for (const Case& c : cases) {
        install.db().exec("DELETE FROM SYSADM.CODAILYPRICE");
        ClosingRateEntryWindow w(ctx);
        w.pauseResume();  // no automatic close while the test types
        w.show();
        w.Command1_Click();
        QCoreApplication::processEvents();
        QtMessages messages;
        for (const Step& s : c.steps) {
            if (!s.keys)
                w.Grid1->clickCell(s.col, s.row);
            else
                type(s.toText4 ? static_cast<QWidget*>(w.Text4) : w.Grid1, s.keys);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(messages.aboutEditors(), QStringList()) << c.what;
        QStringList expected;
        const char* names[] = {"AUDINR", "CADINR", "CHFINR", "EURINR"};
        for (int i = 0; i < 4; ++i)
            expected << QString("FUTCUR") + names[i] + "29JAN2030 " + c.saved[i];
        EXPECT_EQ(savedRates(), expected) << c.what;
    }
}

}  // namespace
}  // namespace tv
