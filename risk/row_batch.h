#pragma once

// Many rows of one table written a few dozen at a time: one INSERT ... SELECT ... FROM dual
// UNION ALL ... per batch, so that a step writing tens of thousands of rows pays a statement's
// cost per batch rather than per row. The rows stand as the one-row statements would have left
// them: a batch the database refuses is written again row by row, so the rows before the
// refused one are written and its error is thrown, with the one-row statement's message.
//
// Call it inside the caller's transaction and flush() before committing.

#include <QHash>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <map>
#include <memory>

#include "database.h"

namespace tv {

class Database;

class RowBatch {
  public:
    // `head` names the table and its columns, "INSERT INTO S.T (A, B)"; every row has one value
    // per column.
    RowBatch(Database& db, const QString& head, int width);
    RowBatch(const RowBatch&) = delete;
    RowBatch& operator=(const RowBatch&) = delete;

    void add(std::initializer_list<QVariant> row);
    // Writes the rows added since the last flush.
    void flush();
    // Rows written so far.
    int written() const { return written_; }

  private:
    void write(int first, int rows);
    const QString& statement(int rows);

    Database& db_;
    QString head_;
    int width_;
    QVariantList pending_;
    QHash<int, QString> statements_;                     // by rows per statement
    std::map<int, std::unique_ptr<RowCursor>> cursors_;  // prepared once per text
    int written_ = 0;
};

}  // namespace tv
