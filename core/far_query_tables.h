#pragma once

// The far tables of a typed query, read as the pulls read a far table (FarTable): before the
// query runs, each table of a database link it names (TABLE@LINK) is read whole through the field
// reader (ReadBackOfficeRows) into a working table that declares the far table's columns as its
// schema declares them, and the query reads the working table in its place. The dialect then
// types its columns from the catalogue exactly as a local table's, so that the far rows answer
// as the same rows held locally would: a DATE written in a back office's forms compares, sorts,
// groups and converts as the date it is, a NUMBER as a number, a CHAR as a CHAR.
//
// Each column is read by its declared type:
//   DATE                     a date in one of the back office's forms (BackOfficeDateMasks),
//                            its time of day kept; stored in the stored form of a date
//   a number type            a number (NUMBER's digits, any sign)
//   CHAR(n), NCHAR(n)        its text as written, no longer than n without its trailing blanks,
//                            padded to n as Oracle holds a CHAR
//   TIMESTAMP, a text type,  its text as written
//   none
// A blank value is NULL; a control character, a text that is not UTF-8 or a value past the
// bound of a back office's values is refused, as in every pull. A value the reader refuses
// refuses the query, naming the link, the table, the far row and the column.
//
// The working tables of a link stand in a temporary database of their own, attached as
// TV_FAR_<LINK>, under the far tables' own names (so that the query's TABLE.COLUMN and its
// headings are as typed); they go with the object. The copy runs on the connection as any of its
// statements do: under its progress handler, its lock waits and its bounds of memory and
// temporary files.

#include <QHash>
#include <QSet>
#include <QString>

namespace tv {

class Database;

class FarQueryTables {
  public:
    // Reads every far table that `sql` names into its working table, and has `db` translate its
    // statements over those tables from here on (Database::readLinkedTablesFrom). A far table
    // its link's schema does not hold is not read: the query then says that it does not exist.
    // Throws DbError: a link that cannot be opened (OpenBackOfficeLink's words), a value
    // refused by the reader, any other failure of the copy as the connection tells it.
    FarQueryTables(Database& db, const QString& sql);
    // The working tables let go; `db` reads every linked table over its link again.
    ~FarQueryTables();
    FarQueryTables(const FarQueryTables&) = delete;
    FarQueryTables& operator=(const FarQueryTables&) = delete;

    // The schemas of the working tables (upper case), each with the link whose tables it holds.
    const QHash<QString, QString>& schemas() const { return schemas_; }

  private:
    void letGo();

    Database& db_;
    QHash<QString, QString> schemas_;
};

}  // namespace tv
