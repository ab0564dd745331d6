#pragma once

// The window cruser ("User Id Maintenance"): adds, changes and deletes the terminal-id map rows
// of one exchange, kind by kind, and lists the exchange's full terminal records with search,
// duplicate checks, pick-up into the boxes and Excel export.

#include "report_window.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace tv {

class Grid;
enum class TerminalKind;
struct TerminalEntry;

class TerminalIdWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit TerminalIdWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Lists the station's full terminal records by the search box and, with `Dup_Checking`, by
    // the chosen duplicate check.
    void ListID_Detail(bool Dup_Checking);

    TerminalKind kind() const;
    void chooseExchange();  // Combo1
    void chooseKind();      // Option1 to Option5
    void save();            // "Save(F9)"
    void remove();          // "&Delete"
    void refresh();         // "Refresh(F2)"
    void help();            // "&Help"
    void pickUp(int row);   // a click in the list
    void exportList();      // Picture2

    QComboBox* Combo1 = nullptr;
    QLineEdit* Text4 = nullptr;  // hidden: the station code
    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;  // Valid UserId
    QRadioButton* Option2 = nullptr;  // Valid Code
    QRadioButton* Option3 = nullptr;  // Valid Prefix
    QRadioButton* Option4 = nullptr;  // UserId
    QRadioButton* Option5 = nullptr;  // Prefix
    QLineEdit* Text1 = nullptr;       // UserId
    QCheckBox* Check1 = nullptr;      // CTCL switch
    QLineEdit* Text6 = nullptr;       // CTCL ID
    QLineEdit* Text2 = nullptr;       // Client Code
    QLineEdit* Text3 = nullptr;       // Pro Client Code
    QLineEdit* Text5 = nullptr;       // Reversal Code
    QLineEdit* Text8 = nullptr;       // Login ID
    QPushButton* Command1 = nullptr;  // Save(F9)
    QPushButton* Command2 = nullptr;  // &Delete
    QPushButton* Command7 = nullptr;  // Refresh(F2)
    QPushButton* Command3 = nullptr;  // Exit(Esc)
    QPushButton* Command4 = nullptr;  // &Help

    QLineEdit* Text7 = nullptr;  // Search
    QGroupBox* Frame2 = nullptr;
    QRadioButton* Option6 = nullptr;  // search NEAT ID
    QRadioButton* Option7 = nullptr;  // search CTCL ID
    QRadioButton* Option8 = nullptr;  // search Client
    QRadioButton* Option9 = nullptr;  // search PROCLIENT
    QGroupBox* Frame3 = nullptr;
    QRadioButton* Option13 = nullptr;  // duplicates NEAT ID
    QRadioButton* Option12 = nullptr;  // duplicates CTCL ID
    QRadioButton* Option11 = nullptr;  // duplicates NEAT+CTCL ID
    QToolButton* Picture2 = nullptr;   // Export to Excel
    Grid* Grid1 = nullptr;

  private:
    void build();
    TerminalEntry entry() const;

    bool dupChosenBeforeClick_ = false;
};

}  // namespace tv
