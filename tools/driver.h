#pragma once

// The headless window driver: runs the real windows and logic on the offscreen platform with the
// scripted interaction, from steps on its command line, and prints what the operator would see.
//
//   teravolk-drive [--config FILE] STEP...
//
// Steps (run in order, each from the event loop, so a step that opens a modal window is followed
// by steps that act inside it):
//   sql:STATEMENT            a query prints ROW<TAB>v1<TAB>v2... per row
//   call:NAME ARG...         RESULT<TAB>value (arguments split like a shell, "..." groups)
//   open:WINDOW              creates, loads and shows a window by its designer name
//   set:CONTROL=VALUE        text, combo text, check box / option 0 or 1, date dd-mm-yyyy,
//                            tab by its caption
//   key:CONTROL=TEXT         types TEXT key by key ({ENTER} {TAB} {BACKSPACE} {ESC} {DEL})
//   click:CONTROL            button, check box, option button, or menu item
//   get:CONTROL              VALUE<TAB>name<TAB>text
//   state:CONTROL            STATE<TAB>name<TAB>visible<TAB>enabled
//   dump:GRID                HEADER<TAB>h1... then ROW<TAB>c1... as the grid shows them
//   caption                  CAPTION<TAB>text of the active window
//   shot:FILE.png            writes a picture of the active window
//   answer:yes|no|ok|cancel|retry|text=...|file=PATH   queues an answer
//   wait:MS                  runs the event loop for MS milliseconds
// The active window is the top modal window, else the last opened one. Every message box
// prints MESSAGE<TAB>title<TAB>text. A step that cannot be done prints FAIL<TAB>reason and the
// driver exits 1. When the program ends it prints END<TAB>reason and exits 0, or 2 when steps
// were left.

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
