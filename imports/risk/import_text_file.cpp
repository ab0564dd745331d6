#include "import_text_file.h"

#include <QFile>

#include "db_helpers.h"
#include "input_file.h"
#include "text_lines.h"

namespace tv {

QStringList ReadImportLines(const QString& path) {
    QFile file(path);
    if (const QString why = OpenInputFile(file); !why.isEmpty())
        throw ImportError(QStringLiteral("The file %1 cannot be read: it %2").arg(path, why));
    return ReadTextLines(file);
}

}  // namespace tv
