#pragma once

// Control makers shared by the trade-table report windows: controls under their designer
// names, combo boxes that hold any typed text, grids with their heads.

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tv {

class Grid;

QLineEdit* NamedText(QWidget* parent, const char* name);
// An editable list: the filter is the text the box holds. `current` is shown at load.
QComboBox* NamedCombo(QWidget* parent, const char* name, const QStringList& items,
                      const QString& current);
QCheckBox* NamedCheck(QWidget* parent, const char* name, const QString& caption);
QPushButton* NamedButton(QWidget* parent, const char* name, const QString& caption);
// Boxes side by side, each under its label, in one row of a grid layout.
QGridLayout* LabelledBoxes(QWidget* parent, const QList<std::pair<const char*, QWidget*>>& boxes);
Grid* NamedGrid(QWidget* parent, const char* name, const QStringList& heads, int rows);

}  // namespace tv
