#pragma once

// What the daily-margin, exposure-percentage and stock holding windows share: their file box
// with its browse button, their buttons, and the checks their Proceed buttons make.

#include <QString>
#include <functional>
#include <initializer_list>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace tv {

class AppContext;

QLineEdit* NewFileBox(QWidget* parent, const char* name);
// A picture button with the open-folder picture.
QToolButton* NewBrowseButton(QWidget* parent, const QString& tip = {});
// A button that Enter in a box does not press.
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption);
QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption = {});
// The buttons in a row at the bottom right.
QBoxLayout* NewButtonRow(std::initializer_list<QPushButton*> buttons);

// The file dialog "Open File To Import"; a chosen path goes into `box`, a cancelled dialog
// leaves it as it was.
void BrowseFileInto(AppContext& ctx, QLineEdit* box, const QString& filter);

// "File Name Can't Blank" when the path is blank; false then.
bool FileNameGiven(AppContext& ctx, const QString& path);
// "File Doesn't Exist" when no file is at the path; false then.
bool FileExists(AppContext& ctx, const QString& path);

// Runs an import that stands or falls whole: a failure is shown in the error box, success with
// "File Successfully Updated".
void RunFileImport(AppContext& ctx, const std::function<void()>& import);

}  // namespace tv
