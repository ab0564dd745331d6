#pragma once

// The Parameters window: the operator's editor for the settings row SYSADM.PARAMETER. It is
// created and loaded afresh for every opening, so it always shows the row as stored.

#include <QDialog>
#include <QMap>
#include <functional>

#include "settings_row.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

namespace tv {

class AppContext;

class ParameterWindow : public QDialog {
    Q_OBJECT
  public:
    // Loads the row into the fields; throws DbError when it cannot be read. `onReload` is given
    // what Exit's reload of the settings puts into the main window ("UserID wise Import").
    ParameterWindow(AppContext& ctx, std::function<void(const MainWindowSettings&)> onReload,
                    QWidget* parent = nullptr);

    // A field by its designer name (Text1 .. Text20, Combo1 .. Combo15).
    QLineEdit* lineEdit(const QString& field) const;
    QComboBox* comboBox(const QString& field) const;

    QLabel* Label19 = nullptr;
    QPushButton* Command1 = nullptr;  // Save(F9)
    QPushButton* Command2 = nullptr;  // Exit(Esc)
    QAction* mnuSave = nullptr;
    QAction* mnuExit = nullptr;

    void save();
    void exitWindow();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildFields();
    void layOut();
    void load();
    void setFieldText(const QString& field, const QString& text);
    QString fieldText(const QString& field) const;
    void browse(const QString& button);

    AppContext& ctx_;
    std::function<void(const MainWindowSettings&)> onReload_;
    QMap<QString, QWidget*> fields_;
    QMap<QString, QPushButton*> browseButtons_;
    QMenuBar* menuBar_ = nullptr;
};

}  // namespace tv
