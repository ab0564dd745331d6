#pragma once

// The headless window driver: runs the real windows and logic on the offscreen platform with the
// scripted interaction, from steps on its command line, and prints what the operator would see.
//
//   teravolk-drive [--config FILE] STEP...
//
// Steps run in order, each from the event loop. A step starts once the step before it has
// returned from its handler: a click whose handler imports while it repaints a counter (and so
// lets the event loop run) ends its import before the next step starts. When the handler waits
// in a modal window it opened, the next steps act inside that window. Work that a timer starts
// while the steps wait (wait:MS) is no step's handler: the steps go on while it runs, as the
// operator's next click would.
//
// A CONTROL is a control of the active window, or WINDOW.CONTROL for a control of another open
// window by the window's designer name (click:Main.m_exit while WATCH_WINDOW is the active one;
// set:Main.Text2=C1, get:Main.Label15, dump:Main.Grid1, color:Main.Grid1(1,1), ...).
//
// Steps:
//   sql:STATEMENT            a query prints ROW<TAB>v1<TAB>v2... per row
//   call:NAME ARG...         RESULT<TAB>value (arguments split like a shell, "..." groups)
//   open:WINDOW              creates, loads and shows a window by its designer name (one that
//                            is already open comes to the front)
//   set:CONTROL=VALUE        text, combo text, check box / option 0 or 1, date dd-mm-yyyy,
//                            tab by its caption; the text only: Change handlers run, leave
//                            handlers (LostFocus) do not
//   set:GRID(COL,ROW)=TEXT   types TEXT into an editable grid cell (COL, ROW from 1) and
//                            ends the edit: the grid's change handlers run
//   key:CONTROL=TEXT         puts the focus in CONTROL and types TEXT key by key ({ENTER} {TAB}
//                            {BACKSPACE} {ESC} {DEL} {LEFT} {RIGHT} {UP} {DOWN} {F1}..{F12})
//                            as real key presses: window
//                            and menu shortcut keys see them, and a focus that leaves a box
//                            (Tab, Enter as Tab) runs its leave handler: key:Text1=c001{TAB}
//                            key:GRID=TEXT types into the grid's current cell (an editable
//                            one opens its editor; {ENTER} ends the edit)
//   click:CONTROL            button, check box, option button, or menu item; click:Command1
//                            on Main runs one refresh to its end before the next step (steps
//                            go on inside a window the refresh opens and waits for)
//   click:GRID(COL,ROW)      the operator's click on a grid cell (COL, ROW from 1), or on a
//                            column head with ROW 0; a button cell presses its button
//   focus                    FOCUS<TAB>name of the control that has the focus
//   get:CONTROL              VALUE<TAB>name<TAB>text (**** for a box that hides its text)
//   state:CONTROL            STATE<TAB>name<TAB>visible<TAB>enabled
//   dump:GRID                HEADER<TAB>h1... then ROW<TAB>c1... as the grid shows them
//   color:GRID(COL,ROW)      COLOR<TAB>GRID<TAB>COL<TAB>ROW<TAB>back<TAB>text<TAB>bold: the cell's
//                            colours as #rrggbb in lower case, bold 1 or 0 (COL, ROW from 1)
//   caption                  CAPTION<TAB>text of the active window
//   shot:FILE.png            writes a picture of the active window
//   answer:yes|no|ok|cancel|retry|text=...|file=PATH   queues an answer; the print dialog takes
//                            file=PATH.pdf (prints to that PDF file), ok (the default printer)
//                            or cancel (nothing printed)
//   wait:MS                  runs the event loop for MS milliseconds
//   later:MS=STEP            STEP runs MS milliseconds later from the event loop, whatever
//                            step or work runs then, as the operator's click lands during
//                            work (later:2500=close:Main during a refresh); the steps after it
//                            go on meanwhile, and several may wait at once. The driver ends
//                            once they have run.
//   close:WINDOW             closes an open window by its title bar, as the window manager
//                            does: its close handler runs (close:Main is the program's exit)
// The active window is the one a step, the program or a click opened last (menu item, button,
// grid click; modal or modeless) and that is still open; when it closes, the one before it is
// again. A CONTROL not in the active window may name a loaded window itself. Every message box
// prints MESSAGE<TAB>title<TAB>text, the print dialog PRINT<TAB>title. A step that cannot be
// done prints FAIL<TAB>reason and the driver exits 1. When the program ends it prints
// END<TAB>reason and exits 0, or 2 when steps were left (a later: one not yet run included).

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace tv {

class AppContext;

struct DriveRegistry {
    // A public procedure: its arguments as typed, its result as text (empty for none).
    using Procedure = std::function<QString(AppContext&, const QStringList& args)>;
    struct Window {
        std::function<QWidget*(AppContext&)> create;  // creates and loads, does not show
        bool modal = true;
        // Runs once the window is shown (the main window's first activation: the login).
        std::function<void(QWidget*)> afterShow = {};
        // The main window's menu item that opens it, when one does.
        QString menuItem = {};
    };
    QMap<QString, Procedure> procedures;
    QMap<QString, Window> windows;
};

// Fills the registry with every window and public procedure of the system.
void RegisterSystem(DriveRegistry& registry);

// Makes the registry's windows reachable through the context: AppContext::OpenWindow and the
// main window's menu items. `open` shows one created window (modal or not).
void ConnectWindows(AppContext& ctx, const DriveRegistry& registry,
                    std::function<void(const QString& name)> open);

// The driver's main: `extra` adds further registrations (the driver's own tests use it).
int RunDriver(int argc, char** argv, const std::function<void(DriveRegistry&)>& extra = {});

// Boolean results print as the system shows them.
inline QString boolText(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

}  // namespace tv
