#include "margin_file_dialog.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "app_context.h"
#include "margin_file_support.h"

namespace tv {

QLineEdit* NewFileBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMinimumWidth(320);
    return box;
}

QToolButton* NewBrowseButton(QWidget* parent, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("Command3"));
    button->setIcon(parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setToolTip(tip);
    return button;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);  // status labels quote a file's client codes
    return label;
}

QBoxLayout* NewButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

void BrowseFileInto(AppContext& ctx, QLineEdit* box, const QString& filter) {
    const QString path = ctx.ui().openFileName(QStringLiteral("Open File To Import"), filter);
    if (!path.isEmpty()) box->setText(path);
}

bool FileNameGiven(AppContext& ctx, const QString& path) {
    if (!path.trimmed().isEmpty()) return true;
    ctx.ui().message(QStringLiteral("File Name Can't Blank"), QStringLiteral("Validate"),
                     Icon::Exclamation);
    return false;
}

bool FileExists(AppContext& ctx, const QString& path) {
    if (QFileInfo(path).isFile()) return true;
    ctx.ui().message(MissingFileText(QStringLiteral("File Doesn't Exist"), path),
                     QStringLiteral("Validate"), Icon::Exclamation);
    return false;
}

void RunFileImport(AppContext& ctx, const std::function<void()>& import) {
    try {
        import();
    } catch (const std::exception& e) {
        // The import was rolled back: the table is as it was.
        ctx.ui().message(FailureText(e), QStringLiteral("Error"), Icon::Exclamation);
        return;
    }
    ctx.ui().message(QStringLiteral("File Successfully Updated"), QStringLiteral("Message"),
                     Icon::Information);
}

}  // namespace tv
