#include "row_batch.h"

#include <QStringList>

#include "database.h"

namespace tv {

namespace {

// Rows per statement: a full batch, then halves for what is left, so that a handful of texts
// serves every count (each is translated and prepared once).
constexpr int kBatchRows = 64;

}  // namespace

RowBatch::RowBatch(Database& db, const QString& head, int width)
    : db_(db), head_(head), width_(width) {
    pending_.reserve(kBatchRows * width_);
}

void RowBatch::add(std::initializer_list<QVariant> row) {
    for (const QVariant& v : row) pending_ << v;
    if (pending_.size() >= kBatchRows * width_) flush();
}

void RowBatch::flush() {
    const int rows = static_cast<int>(pending_.size()) / width_;
    int done = 0;
    try {
        for (int n = kBatchRows; n > 0; n /= 2)
            while (rows - done >= n) {
                write(done, n);
                done += n;
            }
    } catch (const DbError&) {
        // The rows after the refused one are dropped, as a loop of one-row statements stopping
        // at its failure would never have written them.
        pending_.clear();
        throw;
    }
    pending_.clear();
}

void RowBatch::write(int first, int rows) {
    const QVariantList binds = pending_.mid(first * width_, rows * width_);
    if (rows == 1) {
        db_.exec(statement(1), binds);
        ++written_;
        return;
    }
    try {
        auto it = cursors_.find(rows);
        if (it == cursors_.end()) {
            it = cursors_.emplace(rows, std::make_unique<RowCursor>(db_, statement(rows), binds))
                     .first;
        } else {
            it->second->rebind(binds);
        }
        it->second->next();
        it->second->rebind({});  // done with: a finished write holds nothing open
        written_ += rows;
    } catch (const DbError&) {
        // The statement wrote nothing; row by row, the rows before the refused one stand and
        // its own error is thrown.
        for (int i = 0; i < rows; ++i) {
            db_.exec(statement(1), binds.mid(i * width_, width_));
            ++written_;
        }
    }
}

const QString& RowBatch::statement(int rows) {
    auto it = statements_.constFind(rows);
    if (it != statements_.constEnd()) return *it;
    QStringList marks;
    for (int i = 0; i < width_; ++i) marks << QStringLiteral("?");
    const QString values = marks.join(QStringLiteral(", "));
    QString sql;
    if (rows == 1) {
        sql = head_ + QStringLiteral(" VALUES (") + values + ')';
    } else {
        QStringList selects;
        for (int i = 0; i < rows; ++i)
            selects << QStringLiteral("SELECT ") + values + QStringLiteral(" FROM dual");
        sql = head_ + ' ' + selects.join(QStringLiteral(" UNION ALL "));
    }
    return *statements_.insert(rows, sql);
}

}  // namespace tv
