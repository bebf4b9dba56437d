#pragma once

namespace quillet {

class DataDictionary;

/// Converts the rule table of older versions, "CLSITEM.DBF", into "rulenew.dat" and "rulehigh.dat", once: nothing
/// happens when "rulehigh.dat" exists or there is no old table. The old table is left in place. Start-up calls it
/// while it opens the databases.
void MigrateRuleTables(DataDictionary& dictionary);

} // namespace quillet
