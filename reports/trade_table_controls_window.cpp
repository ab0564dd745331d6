#include "trade_table_controls_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "grid.h"

namespace tv {

QLineEdit* NamedText(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QComboBox* NamedCombo(QWidget* parent, const char* name, const QStringList& items,
                      const QString& current) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->setEditText(current);
    return c;
}

QCheckBox* NamedCheck(QWidget* parent, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QPushButton* NamedButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QGridLayout* LabelledBoxes(QWidget* parent, const QList<std::pair<const char*, QWidget*>>& boxes) {
    auto* layout = new QGridLayout;
    int col = 0;
    for (const auto& [caption, box] : boxes) {
        layout->addWidget(new QLabel(QLatin1String(caption), parent), 0, col);
        layout->addWidget(box, 1, col++);
    }
    return layout;
}

Grid* NamedGrid(QWidget* parent, const char* name, const QStringList& heads, int rows) {
    auto* g = new Grid(parent);
    g->setObjectName(QLatin1String(name));
    g->setMaxCols(heads.size());
    for (int c = 1; c <= heads.size(); ++c) {
        g->setHeaderText(c, heads[c - 1]);
        g->setColumnWidthChars(c, std::max<double>(8, heads[c - 1].size() + 2));
    }
    g->setMaxRows(rows);
    return g;
}

}  // namespace tv
