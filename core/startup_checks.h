#pragma once

// The schema checks every start-up runs, so that a database last upgraded by an older build
// still has what start-up, the settings load, the refresh cycle and the SMS confirmations use.
// They run in three groups at fixed points of start-up.

namespace tv {

class Database;

// Runs group 1, 2 or 3. There is no error trap: the first failing statement throws DbError
// (start-up then ends); changes made before it stay.
void StartupSchemaChecks(Database& db, int group);

}  // namespace tv
