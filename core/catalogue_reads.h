#pragma once

// While the program reads a view's definition in the catalogue to type the view's columns for a
// translation (Database::translate), on this thread. A connection whose authorizer keeps the
// catalogue's definitions from every query lets this read of the program's own through.

namespace tv {

bool ReadingViewDefinitions();

}  // namespace tv
